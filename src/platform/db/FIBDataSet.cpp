/*
 * Runs a data set's select text in its transaction and walks the result one row at a time, with
 * eof_ set once no current row is left. The cursor moves only through statement::checkedMove, and
 * columns of the current row come back as TFIBField values decoded with the database's character
 * set. Close drops the result, and rebindTransaction also connects it to the transaction's ending,
 * so any read after a commit or rollback raises EDatabaseError until Open runs again.
 */
#include "platform/db/FIBDataSet.h"

#include "platform/TextCompare.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FIBQuery.h"
#include "platform/db/FIBTransaction.h"
#include "platform/db/Statement.h"

#include <QSqlRecord>

namespace platform {

TpFIBDataSet::TpFIBDataSet(QObject* parent)
    : QObject(parent)
{
}

TpFIBDataSet::~TpFIBDataSet() = default;

void TpFIBDataSet::SetTransaction(TpFIBTransaction* transaction)
{
    rebindTransaction(this, transaction_, transaction);
}

void TpFIBDataSet::Open()
{
    if (Active())
        return;
    if (!transaction_)
        throw EDatabaseError(QStringLiteral("Zbiór danych nie ma przypisanej transakcji"));
    const ScopedScreenCursor cursor(SQLScreenCursor);
    result_ = statement::run(transaction_->connection(), SelectSQL.Text(), {}, false);
    textBytes_ = textBytesOf(transaction_->DefaultDatabase()->CharSet);
    // A statement without columns is not kept, so an open data set always has at least one column.
    if (!result_->isSelect() || result_->record().isEmpty()) {
        result_.reset();
        throw EDatabaseError(QStringLiteral("Polecenie zbioru danych nie jest zapytaniem SELECT"));
    }
    // An empty result opens with eof_ already true.
    eof_ = !statement::checkedMove(*result_, result_->first());
}

void TpFIBDataSet::Close()
{
    result_.reset();
    eof_ = true;
}

void TpFIBDataSet::requireOpen() const
{
    if (!result_)
        throw EDatabaseError(QStringLiteral("Zbiór danych jest zamknięty"));
}

void TpFIBDataSet::First()
{
    requireOpen();
    eof_ = !statement::checkedMove(*result_, result_->first());
}

void TpFIBDataSet::Next()
{
    requireOpen();
    if (!eof_)
        eof_ = !statement::checkedMove(*result_, result_->next());
}

std::int32_t TpFIBDataSet::RecordCount() const
{
    requireOpen();
    // Counts by jumping to the last row and then putting the cursor back. A negative position
    // means it was off the rows, and next() from the last row leaves it past the end again. For
    // example, on row 3 of 10, at() reads 9 after last(), so 10 is returned and seek(3) restores
    // the cursor.
    const int current = result_->at();
    if (!statement::checkedMove(*result_, result_->last()))
        return 0;
    const std::int32_t count = result_->at() + 1;
    if (current >= 0)
        result_->seek(current);
    else
        result_->next(); // back to "after the last row"
    return count;
}

int TpFIBDataSet::FieldCount() const
{
    requireOpen();
    return result_->record().count();
}

TFIBField TpFIBDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Wynik nie ma kolumny o numerze %1").arg(index));
    // At eof_ every column reads as a null field, so reading past the last row gives 0 or empty
    // text instead of raising.
    return eof_ ? TFIBField() : TFIBField(result_->value(index), textBytes_);
}

int TpFIBDataSet::fieldIndex(const QString& name) const
{
    requireOpen();
    const QSqlRecord record = result_->record();
    // Names compare without regard to case, so ID finds a column named id, and the first match
    // wins.
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw EDatabaseError(QStringLiteral("Zbiór danych nie ma kolumny %1").arg(name));
}

TFIBField TpFIBDataSet::FieldByName(const QString& name) const
{
    return Fields(fieldIndex(name));
}

bool TpFIBDataSet::Locate(const QString& keyField, const QVariant& value)
{
    const int column = fieldIndex(keyField);
    const int start = result_->at();
    // Scans from the first row and stops on the first match, which is left as the current row.
    // When nothing matches, a cursor that was on a row goes back to it.
    for (bool row = statement::checkedMove(*result_, result_->first()); row;
         row = statement::checkedMove(*result_, result_->next())) {
        const QVariant v = result_->value(column);
        // A null key matches only null columns, and a non-null key never matches a null column.
        if (value.isNull() ? v.isNull() : !v.isNull() && v == value) {
            eof_ = false;
            return true;
        }
    }
    if (start >= 0)
        result_->seek(start);
    return false;
}

void TpFIBDataSet::EnableControls()
{
    // The counter never drops below zero, so extra calls do nothing.
    if (disabledControls_ > 0)
        --disabledControls_;
}

int TpFIBDataSet::StdAnsiCompareString(const QVariant& a, const QVariant& b) const
{
    return AnsiCompareStr(a.toString(), b.toString());
}

int TpFIBDataSet::CompareFieldValues(const QVariant& a, const QVariant& b) const
{
    if (OnCompareFieldValues)
        return OnCompareFieldValues(a, b);
    // An unordered pair, such as values QVariant cannot compare, counts as equal.
    const QPartialOrdering order = QVariant::compare(a, b);
    return order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
}

} // namespace platform
