#include "journal/Session.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"

namespace journal {

Session::Session(platform::TpFIBTransaction& transaction)
    : transaction_(transaction)
{
    transaction_.StartTransaction();
}

Session::~Session()
{
    try {
        if (transaction_.Active())
            transaction_.Rollback();
    } catch (const platform::EDatabaseError&) {
        // The engine ends the transaction with the attachment anyway.
    }
}

std::unique_ptr<QSqlQuery> Session::exec(const QString& sql, const QVariantList& params)
{
    return platform::statement::run(transaction_.connection(), sql, params, true);
}

QVariant Session::scalar(const QString& sql, const QVariantList& params)
{
    const std::unique_ptr<QSqlQuery> q = exec(sql, params);
    return nextRow(*q) ? q->value(0) : QVariant();
}

void Session::commit()
{
    transaction_.Commit();
}

bool nextRow(QSqlQuery& query)
{
    return platform::statement::checkedMove(query, query.next());
}

} // namespace journal
