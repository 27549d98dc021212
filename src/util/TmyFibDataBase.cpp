/*
 * Runs single-statement updates, inserts, deletes, lookups and counts on a caller's query or data
 * set. Table and field names are pasted into the SQL text and values are bound as parameters.
 * Every operation goes through runCycle, and its finish step decides what happens to the
 * transaction: writes commit, while reads leave it in progress for the next cycle's opening
 * rollback to end. The failure handlers set the result. Most roll back and give a fixed value,
 * some rethrow, and SelectSQL shows the error and records it in two unit-wide texts that
 * LastErrorSQL and LastErrorMessage return.
 */
#include "util/TmyFibDataBase.h"

#include "platform/Message.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/FIBQuery.h"
#include "platform/db/FIBTransaction.h"
#include "platform/db/SqlIdentifier.h"
#include "util/TmyStr.h"

#include <cfloat>
#include <cmath>
#include <optional>

using platform::EDatabaseError;
using platform::TpFIBTransaction;

namespace {

struct UnitTexts {
    // The statement and message of the last failed SelectSQL that was not hidden; ClearUnitTexts
    // empties both.
    QString lastErrorSQL;
    QString lastErrorMessage;
};

// The texts are never destroyed, so the library's shutdown step can empty them whatever the
// order in which static objects are destroyed at program end.
UnitTexts& unitTexts()
{
    // Created on first use (the language makes this initialisation thread-safe) and never deleted.
    static UnitTexts* const texts = new UnitTexts();
    return *texts;
}

TpFIBTransaction& transactionOf(platform::TpFIBQuery& query)
{
    // Raising here ends the cycle through runCycle's handler before anything has run.
    if (!query.Transaction())
        throw EDatabaseError(QStringLiteral("Zapytanie nie ma przypisanej transakcji"));
    return *query.Transaction();
}

TpFIBTransaction& transactionOf(platform::TpFIBDataSet& dataSet)
{
    if (!dataSet.Transaction())
        throw EDatabaseError(QStringLiteral("Zbiór danych nie ma przypisanej transakcji"));
    return *dataSet.Transaction();
}

// linesOf and execute let runCycle treat both components alike: a query's SQL is run with
// ExecQuery, a data set's SelectSQL is opened.
platform::TStringList& linesOf(platform::TpFIBQuery& query)
{
    return query.SQL;
}

platform::TStringList& linesOf(platform::TpFIBDataSet& dataSet)
{
    return dataSet.SelectSQL;
}

void execute(platform::TpFIBQuery& query)
{
    query.ExecQuery();
}

void execute(platform::TpFIBDataSet& dataSet)
{
    dataSet.Open();
}

void rollbackQuietly(TpFIBTransaction* transaction) noexcept
{
    // A null pointer or an inactive transaction means there is nothing to undo; giveFailure passes
    // null when transactionOf itself raised.
    if (!transaction || !transaction->Active())
        return;
    try {
        transaction->Rollback();
    } catch (const std::exception&) {
        // Ending the transaction failed (its connection may be lost); it is no longer in
        // progress either way.
    }
}

QString messageOf(const std::exception& error)
{
    // The library's own errors give their message text; any other exception's what() is read as
    // UTF-8.
    if (const auto* own = dynamic_cast<const platform::Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

// The parameters and statement lines of one cycle, with the names pasted into the lines.
struct Statement {
    // Every entry must pass isSqlIdentifier; an empty list, as in CommandSQL and SelectSQL, lets
    // the lines run as given.
    QStringList names;
    QStringList lines;
};

// The statement cycle that every operation runs on the caller's query or data set:
//  1. roll back what an earlier operation left in progress (its open result goes with it);
//     the names pasted into the statement are checked only then, so a refused name ends the
//     cycle like any other error, having run nothing;
//  2. start the transaction; 3. put the statement's lines in place; 4. bind the parameters
//     (`bind`); 5. execute, reading the first row of a select (a failed read raises);
//  6. finish: commit, or read the result and leave the transaction in progress (`finish`).
// An error of any step goes to `onError` (called inside the handler, so it may rethrow),
// which gives the operation's failure result.
template <class Component, class Bind, class Finish, class OnError>
auto runCycle(Component& component, const Statement& statement, Bind bind, Finish finish, OnError onError)
    -> decltype(finish(component))
{
    try {
        TpFIBTransaction& transaction = transactionOf(component);
        // Ending whatever a previous read left open means each cycle starts its own transaction.
        rollbackQuietly(&transaction);
        for (const QString& name : statement.names)
            if (!platform::isSqlIdentifier(name))
                throw EDatabaseError(QStringLiteral("Nieprawidłowa nazwa w poleceniu SQL: %1").arg(name));
        transaction.StartTransaction();
        component.Close();
        // The old lines are emptied and the new ones added in order, so a statement split over two
        // lines runs as their concatenation.
        linesOf(component).Clear();
        for (const QString& line : statement.lines)
            linesOf(component).Add(line);
        // Binding follows the new lines, so the parameters filled are those of the new statement.
        bind(component);
        execute(component);
        return finish(component);
    } catch (const std::exception& error) {
        // onError runs inside the catch block, which is what lets passToCaller's bare throw
        // rethrow the original exception.
        return onError(component, error);
    }
}

// Failure handling of most operations: roll back, show nothing, give `failure`.
template <class T> auto giveFailure(T failure)
{
    return [failure](auto& component, const std::exception&) {
        // component.Transaction() may be null here when the error came from transactionOf.
        rollbackQuietly(component.Transaction());
        return failure;
    };
}

// Failure handling of the operations that pass every error to their caller, unchanged and
// without a rollback.
template <class T> auto passToCaller()
{
    // The bare throw needs an exception in flight, so this handler works only when called from
    // runCycle's catch block.
    return [](auto&, const std::exception&) -> T { throw; };
}

// Failure handling of SelectSQL: unless `hide`, show the error's message, record the
// statement and the message, and roll back; when `hide`, nothing at all.
auto selectFailure(bool hide, const QString& statement)
{
    return [hide, statement](auto& component, const std::exception& error) {
        // When hidden there is no message, no record and no rollback, so the transaction stays as
        // the failing step left it.
        if (hide)
            return;
        const QString message = messageOf(error);
        platform::ShowMessage(message);
        platform::TStringList lines;
        // The statement is recorded as the text of a one-line list.
        lines.Add(statement);
        unitTexts().lastErrorSQL = lines.Text();
        unitTexts().lastErrorMessage = message;
        rollbackQuietly(component.Transaction());
    };
}

const auto noParameters = [](auto&) {};

// A writing operation's cycle: commit, and true; on an error roll back and false.
template <class Bind> bool write(platform::TpFIBQuery& query, const Statement& statement, Bind bind)
{
    return runCycle(
        query, statement, bind,
        [](platform::TpFIBQuery& q) {
            // A failing commit raises into the same handler, which rolls back and gives false.
            transactionOf(q).Commit();
            return true;
        },
        giveFailure(false));
}

// A reading operation's cycle that gives `failure` on an error.
template <class T, class Bind, class Read>
T read(platform::TpFIBQuery& query, const Statement& statement, Bind bind, Read readResult, T failure)
{
    // readResult is the finish step and commits nothing.
    return runCycle(query, statement, bind, readResult, giveFailure(failure));
}

// What `get` reads from the first row, or `noRow` when the select returned none.
template <class T, class Get> auto firstRow(T noRow, Get get)
{
    // No row gives noRow without calling get, so an empty result is distinguishable from a failure
    // only where the two values differ, as in FindID.
    return [noRow, get](platform::TpFIBQuery& q) { return q.RecordCount() != 0 ? get(q) : noRow; };
}

// True when the select returned at least one row; no field is read.
const auto rowFound = [](platform::TpFIBQuery& q) { return q.RecordCount() != 0; };

// Enables the data set's controls again also when locating raises an error.
class ControlsDisabled {
public:
    explicit ControlsDisabled(platform::TpFIBDataSet& dataSet)
        : dataSet_(dataSet)
    {
        dataSet_.DisableControls();
    }
    ~ControlsDisabled() { dataSet_.EnableControls(); }
    // Not copyable, so each disabling is matched by exactly one enabling.
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    platform::TpFIBDataSet& dataSet_;
};

} // namespace

QString TmyFibDataBase::SQL_SR(const QString& s, std::int32_t v, const QString& pr)
{
    // Pastes the decimal text of v into s where TmyStr::MyStringReplace finds pr; nothing is
    // checked as an identifier here.
    return TmyStr::MyStringReplace(s, pr, QString::number(v));
}

bool TmyFibDataBase::UpdateString(
    TpFIBQuery& ibq, std::int32_t idd, const QString& txt, const QString& tabela, const QString& pole) const
{
    // Parameters are bound by index in the order they are written: 0 is :ss, 1 is :id.
    return write(ibq, { { tabela, pole }, { "UPDATE " + tabela + " set " + pole + "= :ss ", "WHERE id = :id" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsString(txt);
            q.Params(1).SetAsInteger(idd);
        });
}

bool TmyFibDataBase::UpdateStringOnId(TpFIBQuery& ibq, std::int32_t idd, const QString& txt, const QString& tabela,
    const QString& pole, const QString& poleid) const
{
    return write(ibq,
        { { tabela, pole, poleid }, { "UPDATE " + tabela + " set " + pole + "= :ss ", "WHERE " + poleid + " = :id" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsString(txt);
            q.Params(1).SetAsInteger(idd);
        });
}

bool TmyFibDataBase::UpdateNumWithData(TpFIBQuery& IBQ, std::int32_t idd, std::int32_t x, const QString& tabela,
    const QString& fieldnum, const QString& fielddata) const
{
    return write(IBQ,
        { { tabela, fieldnum, fielddata },
            { "UPDATE " + tabela + " set " + fieldnum + "= :prz, " + fielddata + "= :pr", "WHERE id = :id" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsInteger(x);
            // :prz (index 0) gets x and :pr (index 1) gets platform::Date().
            q.Params(1).SetAsDate(platform::Date());
            q.Params(2).SetAsInteger(idd);
        });
}

bool TmyFibDataBase::UpdateInt(
    TpFIBQuery& IBQ, std::int32_t idd, const QString& tabela, const QString& fieldstr, std::int32_t x) const
{
    return write(IBQ,
        { { tabela, fieldstr }, { "UPDATE " + tabela + " set " + fieldstr + "= :ss ", "WHERE id = :id" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsInteger(x);
            q.Params(1).SetAsInteger(idd);
        });
}

bool TmyFibDataBase::UpdateTime(
    TpFIBQuery& IBQ, std::int32_t idd, const QString& tabela, const QString& fieldstr, TDateTime x) const
{
    return write(IBQ,
        { { tabela, fieldstr }, { "UPDATE " + tabela + " set " + fieldstr + "= :ss ", "WHERE id = :id" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsDateTime(x);
            q.Params(1).SetAsInteger(idd);
        });
}

bool TmyFibDataBase::UpdateFloat(
    TpFIBQuery& IBQ, std::int32_t idd, float x, const QString& tabela, const QString& fieldnum) const
{
    return write(IBQ,
        { { tabela, fieldnum }, { "UPDATE " + tabela + " set " + fieldnum + "= :prz", "WHERE id = :id" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsFloat(x);
            q.Params(1).SetAsInteger(idd);
        });
}

bool TmyFibDataBase::InverseValue(
    TpFIBQuery& IBQ, std::int32_t idd, const QString& tabela, const QString& fieldstr) const
{
    const auto byId = [idd](TpFIBQuery& q) { q.Params(0).SetAsInteger(idd); };
    // A missing row and a failed read both give no value, and then nothing is written.
    const std::optional<std::int32_t> current = read(IBQ,
        { { tabela, fieldstr }, { "select id, " + fieldstr + " from " + tabela + " where id = :id " } }, byId,
        firstRow(std::optional<std::int32_t>(),
            [](TpFIBQuery& q) { return std::optional<std::int32_t>(q.Fields(1).AsInteger()); }),
        std::optional<std::int32_t>());
    if (!current)
        return false;
    // A second cycle: its opening rollback ends the read's transaction, so the read and the update
    // run in separate transactions.
    return write(IBQ,
        { { tabela, fieldstr }, { "UPDATE " + tabela + " set " + fieldstr + "= :ss ", "WHERE id = :id" } },
        [&](TpFIBQuery& q) {
            // Zero becomes 1 and every other value 0, so 5 becomes 0.
            q.Params(0).SetAsInteger(*current == 0 ? 1 : 0);
            q.Params(1).SetAsInteger(idd);
        });
}

bool TmyFibDataBase::DeleteRecords(TpFIBQuery& IBQ, std::int32_t idd, const QString& tabela) const
{
    return write(IBQ, { { tabela }, { "delete from " + tabela + " where id = :id" } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(idd); });
}

bool TmyFibDataBase::DeleteRecordsEx(
    TpFIBQuery& IBQ, std::int32_t idd, const QString& tabela, const QString& id_field) const
{
    return write(IBQ, { { tabela, id_field }, { "delete from " + tabela + " where " + id_field + " = :id" } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(idd); });
}

bool TmyFibDataBase::DeleteRecordsIdId(TpFIBQuery& IBQ, std::int32_t id1, std::int32_t id2, const QString& tabela,
    const QString& id_field1, const QString& id_field2) const
{
    return write(IBQ,
        { { tabela, id_field1, id_field2 },
            { "delete from " + tabela + " where " + id_field1 + " = :id1 and " + id_field2 + " = :id2" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsInteger(id1);
            q.Params(1).SetAsInteger(id2);
        });
}

bool TmyFibDataBase::InsertStringAndInteger(TpFIBQuery& IBQ, std::int32_t idd, const QString& txt,
    const QString& tabela, const QString& fieldstr, const QString& fieldid) const
{
    return write(IBQ,
        { { tabela, fieldstr, fieldid },
            { "Insert into " + tabela + " (" + fieldstr + ", " + fieldid + ") Values ( :str, :num)" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsString(txt);
            q.Params(1).SetAsInteger(idd);
        });
}

bool TmyFibDataBase::InsertIntegerAndInteger(TpFIBQuery& IBQ, std::int32_t id1, std::int32_t id2, const QString& tabela,
    const QString& fieldid1, const QString& fieldid2) const
{
    return write(IBQ,
        { { tabela, fieldid1, fieldid2 },
            { "Insert into " + tabela + " (" + fieldid1 + ", " + fieldid2 + ") Values ( :id1, :id2)" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsInteger(id1);
            q.Params(1).SetAsInteger(id2);
        });
}

void TmyFibDataBase::UpdateBlob(
    TpFIBQuery& IBQ, std::int32_t id, const QString& tabela, const QString& fieldblob, const TMemoryStream& s) const
{
    // The true or false from write is dropped; the caller gets no result.
    write(IBQ, { { tabela, fieldblob }, { "UPDATE " + tabela + " set " + fieldblob + "= :blo", "Where id= :id" } },
        [&](TpFIBQuery& q) {
            q.Params(0).LoadFromStream(s);
            q.Params(1).SetAsInteger(id);
        });
}

void TmyFibDataBase::UpdateBlobRTF(
    TpFIBQuery& IBQ, std::int32_t id, const QString& tabela, const QString& fieldblob, const TStringList& aLines) const
{
    TMemoryStream stream;
    // The stream is local and lives until write returns.
    aLines.SaveToStream(stream);
    // The bytes are text in the system's 8-bit code page: said so, the engine stores them in
    // a text blob's own character set (a binary blob keeps them as they are).
    write(IBQ, { { tabela, fieldblob }, { "UPDATE " + tabela + " set " + fieldblob + "= :blo", "Where id= :id" } },
        [&](TpFIBQuery& q) {
            q.Params(0).LoadAnsiTextFromStream(stream);
            q.Params(1).SetAsInteger(id);
        });
}

void TmyFibDataBase::CommandSQL(TpFIBQuery& IBQ, const QString& txt) const
{
    // txt is the whole statement: no names are checked and nothing is bound.
    write(IBQ, { {}, { txt } }, noParameters);
}

void TmyFibDataBase::CommandSQL_ID(TpFIBQuery& IBQ, const QString& txt, std::int32_t idd) const
{
    // Only parameter index 0 is bound, to idd.
    write(IBQ, { {}, { txt } }, [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(idd); });
}

void TmyFibDataBase::GetBlob(
    TpFIBQuery& IBQ, std::int32_t id, const QString& tabela, const QString& fieldblob, TMemoryStream& s) const
{
    // The result is dropped; s is filled from field 1 only when the cycle reaches its finish step.
    read(
        IBQ, { { tabela, fieldblob }, { "select id," + fieldblob + " from " + tabela, "Where id= :id" } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(id); },
        [&](TpFIBQuery& q) {
            q.Fields(1).SaveToStream(s);
            return true;
        },
        false);
}

QString TmyFibDataBase::GetString(
    TpFIBQuery& IBQ, std::int32_t id, const QString& tabela, const QString& fieldstr) const
{
    // A missing row and a failure both give an empty string.
    return read(
        IBQ, { { tabela, fieldstr }, { "select id, " + fieldstr + " from " + tabela + " where id = :id " } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(id); },
        firstRow(QString(), [](TpFIBQuery& q) { return q.Fields(1).AsString(); }), QString());
}

QString TmyFibDataBase::GetStrOnID(TpFIBQuery& IBQ, std::int32_t id, const QString& field, const QString& tabela) const
{
    // Unlike GetString, errors reach the caller unchanged and without a rollback.
    return runCycle(
        IBQ, { { field, tabela }, { "select " + field + " from " + tabela + " where id=:id" } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(id); }, [](TpFIBQuery& q) { return q.Fields(0).AsString(); },
        passToCaller<QString>());
}

QString TmyFibDataBase::GetStrOnIDEx(
    TpFIBQuery& IBQ, std::int32_t id, const QString& tabela, const QString& field, const QString& fieldid) const
{
    return runCycle(
        IBQ, { { tabela, field, fieldid }, { "select " + field + " from " + tabela + " where " + fieldid + "=:id" } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(id); }, [](TpFIBQuery& q) { return q.Fields(0).AsString(); },
        passToCaller<QString>());
}

std::int32_t TmyFibDataBase::GetInteger(
    TpFIBQuery& IBQ, std::int32_t idd, const QString& tabela, const QString& fieldstr) const
{
    // -1 both when no row matches and when the cycle fails.
    return read(
        IBQ, { { tabela, fieldstr }, { "select id, " + fieldstr + " from " + tabela + " where id = :id " } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(idd); },
        firstRow(std::int32_t { -1 }, [](TpFIBQuery& q) { return q.Fields(1).AsInteger(); }), std::int32_t { -1 });
}

float TmyFibDataBase::GetFloat(TpFIBQuery& IBQ, std::int32_t id, const QString& tabela, const QString& fieldFloat) const
{
    return read(
        IBQ, { { tabela, fieldFloat }, { "select id, " + fieldFloat + " from " + tabela + " where id = :id " } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(id); },
        firstRow(0.0f,
            [](TpFIBQuery& q) {
                const double value = q.Fields(1).AsFloat();
                // A finite value beyond FLT_MAX raises inside the read, and the failure handler
                // turns that into 0.0f, so 1e39 gives 0.0f; infinities and NaN pass this test and
                // are cast as they are.
                if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
                    throw platform::EConvertError(
                        QStringLiteral("Liczba poza zakresem pojedynczej precyzji: %1").arg(value));
                return static_cast<float>(value);
            }),
        0.0f);
}

platform::TDateTime TmyFibDataBase::GetDateTime(
    TpFIBQuery& IBQ, std::int32_t id, const QString& tabela, const QString& fieldDT) const
{
    return read(
        IBQ, { { tabela, fieldDT }, { "select id, " + fieldDT + " from " + tabela + " where id = :id " } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(id); },
        firstRow(TDateTime { 0 }, [](TpFIBQuery& q) { return q.Fields(1).AsDateTime(); }), TDateTime { 0 });
}

std::int32_t TmyFibDataBase::FindID(
    TpFIBQuery& IBQ, const QString& find_str, const QString& tabela, const QString& fieldstr) const
{
    // No matching row gives 0 and a failure -1; with several matches the first row's id is given.
    return read(
        IBQ, { { tabela, fieldstr }, { "select id  from " + tabela + " where " + fieldstr + " =  :st " } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsString(find_str); },
        firstRow(std::int32_t { 0 }, [](TpFIBQuery& q) { return q.Fields(0).AsInteger(); }), std::int32_t { -1 });
}

std::int32_t TmyFibDataBase::GetMaxId(TpFIBQuery& IBQ, const QString& tabela) const
{
    // Errors reach the caller unchanged, as in GetStrOnID.
    return runCycle(
        IBQ, { { tabela }, { "select max(id) from " + tabela } }, noParameters,
        [](TpFIBQuery& q) { return q.Fields(0).AsInteger(); }, passToCaller<std::int32_t>());
}

std::int32_t TmyFibDataBase::AllRecordInTable(TpFIBQuery& IBQ, const QString& tabela) const
{
    // The count is read from field 0; -1 on failure.
    return read(
        IBQ, { { tabela }, { "select  count(*) from " + tabela } }, noParameters,
        [](TpFIBQuery& q) { return q.Fields(0).AsInteger(); }, std::int32_t { -1 });
}

std::int32_t TmyFibDataBase::GetGenerator(TpFIBQuery& IBQ, const QString& generator, std::int32_t ic) const
{
    // Only generator is checked as an identifier; ic is pasted as decimal text, and the result is
    // -1 when no row comes back or the cycle fails.
    return read(IBQ,
        { { generator }, { "select gen_id( " + generator + "," + QString::number(ic) + " ) from rdb$database " } },
        noParameters, firstRow(std::int32_t { -1 }, [](TpFIBQuery& q) { return q.Fields(0).AsInteger(); }),
        std::int32_t { -1 });
}

bool TmyFibDataBase::IsIDinTable(TpFIBQuery& IBQ, std::int32_t id, const QString& tabela) const
{
    // True when at least one row has the id; false also on failure.
    return read(
        IBQ, { { tabela }, { "select id from " + tabela + " where id = :id " } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(id); }, rowFound, false);
}

bool TmyFibDataBase::IsIntInTable(TpFIBQuery& IBQ, std::int32_t id, const QString& tabela, const QString& idfield) const
{
    return read(
        IBQ, { { tabela, idfield }, { "select " + idfield + " from " + tabela + " where " + idfield + " = :id " } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsInteger(id); }, rowFound, false);
}

bool TmyFibDataBase::IsIdAndIdInTable(TpFIBQuery& IBQ, std::int32_t id1, std::int32_t id2, const QString& tabela,
    const QString& fieldid1, const QString& fieldid2) const
{
    return read(
        IBQ,
        { { tabela, fieldid1, fieldid2 },
            { "select id from " + tabela + " where " + fieldid1 + " = :id and " + fieldid2 + " = :id2" } },
        [&](TpFIBQuery& q) {
            q.Params(0).SetAsInteger(id1);
            q.Params(1).SetAsInteger(id2);
        },
        rowFound, false);
}

bool TmyFibDataBase::IsTxtInTable(
    TpFIBQuery& IBQ, const QString& tabela, const QString& sx, const QString& fieldsx) const
{
    return read(
        IBQ, { { tabela, fieldsx }, { "select id from " + tabela + " where " + fieldsx + " = :sx" } },
        [&](TpFIBQuery& q) { q.Params(0).SetAsString(sx); }, rowFound, false);
}

void TmyFibDataBase::SelectSQL(TpFIBQuery& IBQ, const QString& txt) const
{
    // The finish does nothing, so the result stays open and its transaction in progress for the
    // caller; Hide_error decides whether a failure is shown and recorded.
    runCycle(
        IBQ, { {}, { txt } }, noParameters, [](TpFIBQuery&) {}, selectFailure(Hide_error, txt));
}

void TmyFibDataBase::SelectSQL(TpFIBDataSet& IBds, const QString& txt) const
{
    runCycle(
        IBds, { {}, { txt } }, noParameters, [](TpFIBDataSet&) {}, selectFailure(Hide_error, txt));
}

bool TmyFibDataBase::LocateTable(TpFIBDataSet& IBds, std::int32_t idd) const
{
    const ControlsDisabled disabled(IBds);
    // The field name ID is fixed; controls come back on when disabled leaves scope, on return or
    // on an exception from Locate.
    return IBds.Locate(QStringLiteral("ID"), idd);
}

void TmyFibDataBase::DefaultsDataSet(TpFIBDataSet& IBds) const
{
    IBds.DefaultFormats.DateTimeDisplayFormat = QStringLiteral("yyyy-mm-dd  hh:mm:ss");
    IBds.DefaultFormats.DisplayFormatDate = QStringLiteral("yyyy-mm-dd");
    IBds.DefaultFormats.DisplayFormatTime = QStringLiteral("hh:mm:ss");
    IBds.DefaultFormats.NumericDisplayFormat = QStringLiteral("#,##0.00");
    // The handler holds IBds by reference and forwards every comparison to its
    // StdAnsiCompareString.
    IBds.OnCompareFieldValues
        = [&IBds](const QVariant& a, const QVariant& b) { return IBds.StdAnsiCompareString(a, b); };
    IBds.SQLScreenCursor = platform::crSQLWait;
}

std::uint32_t TmyFibDataBase::FiltrColor(const QString& text, std::int32_t rcount)
{
    // Empty text gives 0xFFFFFF whatever rcount is; otherwise the colour depends only on whether
    // rcount is non-zero.
    if (text.isEmpty())
        return 0xFFFFFF;
    return rcount != 0 ? 0xA4FFA4 : 0xA4A4FF;
}

QString TmyFibDataBase::LastErrorSQL()
{
    return unitTexts().lastErrorSQL;
}

QString TmyFibDataBase::LastErrorMessage()
{
    return unitTexts().lastErrorMessage;
}

void TmyFibDataBase::ClearUnitTexts()
{
    // Only the contents are emptied; the objects themselves stay alive until the program ends.
    unitTexts().lastErrorSQL.clear();
    unitTexts().lastErrorMessage.clear();
}
