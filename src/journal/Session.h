#pragma once

#include "platform/db/FIBTransaction.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

namespace journal {

// One transaction of the store on its kept attachment: started on construction, rolled
// back on destruction unless committed. Statements travel with their values as parameters.
class Session {
public:
    explicit Session(platform::TpFIBTransaction& transaction);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the statement; a select's rows are read with next() (see rows()).
    std::unique_ptr<QSqlQuery> exec(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void commit();

    // A statement prepared once for many sets of values of the types of `sample`, as a long
    // fill runs it row by row; run() binds a set and runs it.
    std::unique_ptr<QSqlQuery> prepare(const QString& sql, const QVariantList& sample);
    static void run(QSqlQuery& prepared, const QVariantList& params);

private:
    platform::TpFIBTransaction& transaction_;
};

// Moves to the next row; false past the last. A failed read raises EDatabaseError.
bool nextRow(QSqlQuery& query);

} // namespace journal
