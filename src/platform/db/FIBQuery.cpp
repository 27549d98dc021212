/*
 * Executes a query's SQL text with positional parameters in its transaction and, for a select,
 * keeps the result to step through with Next. Parameters belong to one SQL text: whenever the text
 * has changed, forgetParamsOfOldText clears them before Params, ParamCount or ExecQuery uses them.
 */
#include "platform/db/FIBQuery.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FIBTransaction.h"
#include "platform/db/Statement.h"

#include <QSqlRecord>

namespace platform {

TpFIBQuery::TpFIBQuery(QObject* parent)
    : QObject(parent)
{
}

TpFIBQuery::~TpFIBQuery() = default;

void TpFIBQuery::SetTransaction(TpFIBTransaction* transaction)
{
    rebindTransaction(this, transaction_, transaction);
}

void TpFIBQuery::forgetParamsOfOldText()
{
    const QString text = SQL.Text();
    if (text != paramsText_) {
        params_.clear();
        paramsText_ = text;
    }
}

TFIBParam& TpFIBQuery::Params(int index)
{
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Nieprawidłowy numer parametru: %1").arg(index));
    forgetParamsOfOldText();
    // Missing parameters up to index are added as nulls, so Params(2) on an empty list makes
    // three, the first two null.
    while (params_.size() <= static_cast<size_t>(index))
        params_.emplace_back();
    return params_[static_cast<size_t>(index)];
}

int TpFIBQuery::ParamCount()
{
    forgetParamsOfOldText();
    return static_cast<int>(params_.size());
}

void TpFIBQuery::ExecQuery()
{
    // Any earlier result is dropped first, so a failing execution leaves no stale rows readable.
    Close();
    if (!transaction_)
        throw EDatabaseError(QStringLiteral("Zapytanie nie ma przypisanej transakcji"));
    forgetParamsOfOldText();
    QVariantList values;
    for (const TFIBParam& p : params_)
        values << p.Value();
    // Values are passed in parameter index order.
    std::unique_ptr<QSqlQuery> query = statement::run(transaction_->connection(), paramsText_, values, true);
    textBytes_ = textBytesOf(transaction_->DefaultDatabase()->CharSet);
    // An EXECUTE PROCEDURE or EXECUTE BLOCK without output counts as a select in the driver,
    // which crashes when asked for its (missing) row.
    if (!query->isSelect() || query->record().isEmpty())
        return;
    result_ = std::move(query);
    eof_ = !statement::checkedMove(*result_, result_->next());
    // recordCount_ counts the rows reached so far, not the rows in the result: 1 after the first
    // row, one more for each successful Next.
    recordCount_ = eof_ ? 0 : 1;
}

void TpFIBQuery::Close()
{
    result_.reset();
    eof_ = true;
    recordCount_ = 0;
}

int TpFIBQuery::FieldCount() const
{
    // A statement that kept no result, such as an insert, has no columns, so Fields raises here
    // too.
    if (!result_)
        throw EDatabaseError(QStringLiteral("Zapytanie nie ma otwartego wyniku"));
    return result_->record().count();
}

TFIBField TpFIBQuery::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Wynik nie ma kolumny o numerze %1").arg(index));
    return eof_ ? TFIBField() : TFIBField(result_->value(index), textBytes_);
}

void TpFIBQuery::Next()
{
    if (!result_ || eof_)
        return;
    eof_ = !statement::checkedMove(*result_, result_->next());
    if (!eof_)
        ++recordCount_;
}

} // namespace platform
