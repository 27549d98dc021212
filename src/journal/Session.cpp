/*
 * Wraps one database transaction on the store's attachment. The constructor starts it, statements
 * run on the transaction's connection through the shared statement helpers, and commit ends it.
 * The destructor rolls back whatever was not committed. Prepared statements are made once and run
 * again with new bound values.
 */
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
    // Errors are swallowed here because a destructor that throws during stack unwinding ends the
    // program.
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

std::unique_ptr<QSqlQuery> Session::prepare(const QString& sql, const QVariantList& sample)
{
    auto q = std::make_unique<QSqlQuery>(transaction_.connection());
    q->setForwardOnly(true);
    // Parameter types come from the sample values, so each later set bound by run() should have
    // the same types.
    if (!q->prepare(platform::statement::withTypedParameters(sql, sample)))
        throw platform::EDatabaseError(platform::statement::errorMessage(*q));
    return q;
}

void Session::run(QSqlQuery& prepared, const QVariantList& params)
{
    for (qsizetype i = 0; i < params.size(); ++i)
        prepared.bindValue(static_cast<int>(i), params.at(i));
    if (!prepared.exec())
        throw platform::EDatabaseError(platform::statement::errorMessage(prepared));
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
