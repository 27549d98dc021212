/*
 * Exercises the TmyFibDataBase helper against a real Firebird database made by FirebirdFixture,
 * together with the platform's identifier check, memory stream, data sets, screen cursor and
 * direct transaction. initTestCase creates the database and its tables once; init rewrites the
 * same rows, generator value and CONV row before each test function and data row, so each check
 * starts from five rows in T, two in PAIRS, GEN_X at 10 and one row in CONV. The helper's
 * operations run on q_ in transaction tr_, while scalar() and exec() use the separate admin_
 * transaction and so see only what was committed. Data-driven tests pass each operation as an Op
 * or NamedOp closure, so one test function checks statement text, result, transaction state and
 * stored data for many operations.
 */
#include "FirebirdFixture.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Message.h"
#include "platform/ScreenCursor.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DirectTransaction.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/FIBQuery.h"
#include "platform/db/FIBTransaction.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/SqlIdentifier.h"
#include "util/TmyFibDataBase.h"

#include <QColor>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <arpa/inet.h>
#include <ctime>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform;

// An operation of the helper on the test's query, its result wrapped (null for none).
using Op = std::function<QVariant(TmyFibDataBase&, TpFIBQuery&)>;
// The same with the table and column names it is given.
using NamedOp = std::function<QVariant(TmyFibDataBase&, TpFIBQuery&, const QString& table, const QString& column)>;
// These declarations let the std::function aliases be QTest data columns and come back through
// QFETCH.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(NamedOp)

namespace {

// Builds a TDateTime from calendar and clock parts with zero milliseconds; moment(2024, 3, 1, 10,
// 20, 30) is the D value that init stores for row 1.
TDateTime moment(int y, int m, int d, int h, int mi, int s)
{
    return ComposeDateTime(EncodeDate(y, m, d), EncodeTime(h, mi, s, 0));
}

// Turns the query's statement lines into a QStringList so QCOMPARE can compare them with the
// expected lines and print both on a mismatch.
QStringList linesOf(const TStringList& list)
{
    return list.toStringList();
}

// Fills the buffer with bytes that change from one position to the next, so a blob that lost,
// repeated or shifted bytes does not compare equal; the mask keeps each value within one byte.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void sqlIdentifiers_data();
    void sqlIdentifiers();
    void boolsAndPlaceholders();
    void memoryStream();

    void mainPath_data();
    void mainPath();
    void noRow_data();
    void noRow();
    void failures_data();
    void failures();
    void errorsReachCallerWithoutRollback_data();
    void errorsReachCallerWithoutRollback();

    void blobsRoundTrip_data();
    void blobsRoundTrip();
    void blobOfLines();
    void polishTextRoundTrips();
    void isqlReadsWhatTheHelperWrote();
    void generatorAdvances();
    void inverseValue_data();
    void inverseValue();
    void nextOperationRollsBackWhatAReadLeft();
    void integerOutside32BitsIsAnError();
    void failedRowReads_data();
    void failedRowReads();
    void damagedDatabase();
    void engineConvertsValues_data();
    void engineConvertsValues();
    void springForwardHour();
    void emptyValuesAreNotNull_data();
    void emptyValuesAreNotNull();
    void refusedNameFollowsTheCycle();
    void linesIntoATextBlob_data();
    void linesIntoATextBlob();
    void win1250Connection();
    void serverRestart();
    void serverOutage();

    void selectErrors_data();
    void selectErrors();
    void directTransactionWritesEveryType();
    void locateTable();
    void defaultsDataSet();
    void filterColour_data();
    void filterColour();

    void transactionsOfOneDatabaseAreIndependent();
    void creatingAndOpeningFail();
    void silentServerIsGivenUp();

private:
    // The first column of a select, read in a transaction of its own: only what was committed.
    TFIBField scalar(const QString& sql);
    // Runs the statements one after another in admin_ and commits them together.
    void exec(const QStringList& statements);

    // Members are destroyed in reverse order, so the fixture and its temporary folder go last,
    // after the database objects that use them.
    std::unique_ptr<FirebirdFixture> fixture_;
    // helper.fdb, created once in initTestCase and shared by all tests.
    std::unique_ptr<TpFIBDatabase> db_;
    // Used only by scalar() and exec(), apart from tr_, so checks read only what operations
    // committed.
    std::unique_ptr<TpFIBTransaction> admin_;
    // The transaction of q_; the helper's reads leave it in progress, its writes commit it.
    std::unique_ptr<TpFIBTransaction> tr_;
    std::unique_ptr<TpFIBQuery> q_;
    // Made new in init, so a setting such as Hide_error, which selectErrors turns on, does not
    // carry over into later tests.
    std::unique_ptr<TmyFibDataBase> fib_;
};

namespace {

// Rolls back what a check left in progress, also when it raised an error.
class RollbackOnExit {
public:
    // Only a reference is held: the transaction must outlive the guard.
    explicit RollbackOnExit(TpFIBTransaction& tr)
        : tr_(tr)
    {
    }
    // Rolls back only what is still in progress, so after a Commit the guard does nothing; it also
    // runs when a check inside the scope raises.
    ~RollbackOnExit()
    {
        if (tr_.Active())
            tr_.Rollback();
    }
    // Copying is deleted so that no two guards can roll back the same transaction for one scope.
    RollbackOnExit(const RollbackOnExit&) = delete;
    RollbackOnExit& operator=(const RollbackOnExit&) = delete;

private:
    TpFIBTransaction& tr_;
};

} // namespace

// The field is copied into the return value before the guard is destroyed, so the value survives
// the rollback that ends admin_'s read.
TFIBField TestDatabase::scalar(const QString& sql)
{
    const RollbackOnExit guard(*admin_);
    admin_->StartTransaction();
    TpFIBQuery q;
    q.SetTransaction(admin_.get());
    q.SQL.Add(sql);
    q.ExecQuery();
    return q.Fields(0);
}

// All statements share one transaction: if any raises, the guard rolls back the earlier ones too
// and nothing is committed.
void TestDatabase::exec(const QStringList& statements)
{
    const RollbackOnExit guard(*admin_);
    admin_->StartTransaction();
    TpFIBQuery q;
    q.SetTransaction(admin_.get());
    for (const QString& sql : statements) {
        // Cleared before each statement, so each one runs alone instead of being appended to the
        // previous text.
        q.SQL.Clear();
        q.SQL.Add(sql);
        q.ExecQuery();
    }
    admin_->Commit();
}

void TestDatabase::initTestCase()
{
    fixture_ = std::make_unique<FirebirdFixture>();
    // Without a usable fixture no test can run, so the whole test case fails with the fixture's
    // reason.
    QVERIFY2(fixture_->problem().isEmpty(), qPrintable(fixture_->problem()));
    qInfo("Firebird: %s", fixture_->usesServer() ? "server over TCP" : "embedded engine");
    // QFAIL inside the catch ends initTestCase, since nothing after it works without the database.
    try {
        db_ = fixture_->createDatabase(QStringLiteral("helper.fdb"));
    } catch (const EDatabaseError& e) {
        QFAIL(qPrintable(QStringLiteral("cannot create the test database: ") + e.message()));
    }
    // Two transactions on the one database: admin_ for checks and setup, tr_ for the helper's
    // operations through q_.
    admin_ = std::make_unique<TpFIBTransaction>(db_.get());
    tr_ = std::make_unique<TpFIBTransaction>(db_.get());
    q_ = std::make_unique<TpFIBQuery>();
    q_->SetTransaction(tr_.get());
    // T holds a column of each type the operations write; PAIRS has no key, so rows can repeat;
    // EMPTY_T stays empty for the empty-table cases; CONV has SMALLINT, INTEGER and a UTF-8 text
    // blob for the conversion cases.
    exec({ QStringLiteral("create table T (id integer not null primary key, S varchar(200), N integer, F float, "
                          "D timestamp, DT date, B blob sub_type 0, K integer)"),
        QStringLiteral("create table PAIRS (id integer, A integer, B integer)"),
        QStringLiteral("create table EMPTY_T (id integer)"), QStringLiteral("create generator GEN_X"),
        QStringLiteral(
            "create table CONV (id integer, SM smallint, I integer, TX blob sub_type text character set utf8)"),
        // Reading row 3 raises "division by zero", as a row of a view can.
        QStringLiteral("create view V_BAD (id, S) as select id, S from T where 1 / (id - 3) is not null") });
}

void TestDatabase::init()
{
    // A previous test may have left tr_ in progress, as reads do, and q_ open with its statement;
    // both are reset so each test starts with no transaction and an empty query.
    if (tr_->Active())
        tr_->Rollback();
    q_->Close();
    q_->SQL.Clear();
    // Row 1 has N 0 and every column set; rows 2 to 4 have N 1, 2 and -1 and K 20 to 40; row 5 has
    // only its id, so every other column is null.
    exec({ QStringLiteral("delete from T"),
        QStringLiteral("insert into T values (1, 'jeden', 0, 1.5, '2024-03-01 10:20:30', '2024-03-01', null, 10)"),
        QStringLiteral("insert into T values (2, 'dwa', 1, 2.5, null, null, null, 20)"),
        QStringLiteral("insert into T values (3, 'trzy', 2, null, null, null, null, 30)"),
        QStringLiteral("insert into T values (4, 'cztery', -1, null, null, null, null, 40)"),
        QStringLiteral("insert into T (id) values (5)"), QStringLiteral("delete from PAIRS"),
        QStringLiteral("insert into PAIRS values (1, 10, 20)"), QStringLiteral("insert into PAIRS values (2, 10, 30)"),
        QStringLiteral("set generator GEN_X to 10"), QStringLiteral("delete from CONV"),
        QStringLiteral("insert into CONV values (1, 1, 0, null)") });
    // A fresh helper per test, so no flag or setting from an earlier test remains.
    fib_ = std::make_unique<TmyFibDataBase>();
}

void TestDatabase::sqlIdentifiers_data()
{
    // Rows cover accepted names (unquoted starting with a letter, quoted with blanks, doubled
    // quotes, Polish letters or a surrogate pair, and dotted qualification) and refused ones:
    // empty parts, blanks, expressions, comments, separators, unquoted non-ASCII letters and lone
    // UTF-16 surrogates.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "T" << true;
    QTest::newRow("letters digits _ $") << "rdb$Tab_1" << true;
    QTest::newRow("qualified") << "T.ID" << true;
    QTest::newRow("quoted with blank and Polish letters") << "\"Moja tabela ż\"" << true;
    QTest::newRow("quoted with doubled quote") << "\"a\"\"b\"" << true;
    QTest::newRow("quoted and qualified") << "\"T\".\"Pole\"" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading digit") << "1T" << false;
    QTest::newRow("blank inside") << "T X" << false;
    QTest::newRow("trailing blank") << "T " << false;
    QTest::newRow("expression") << "S = 'x', N" << false;
    QTest::newRow("comment") << "T--" << false;
    QTest::newRow("semicolon") << "T;drop" << false;
    QTest::newRow("unquoted Polish letter") << "żółw" << false;
    QTest::newRow("empty quoted") << "\"\"" << false;
    QTest::newRow("unclosed quote") << "\"T" << false;
    QTest::newRow("quote closed early") << "\"T\"x\"" << false;
    QTest::newRow("empty part") << "T..ID" << false;
    QTest::newRow("trailing dot") << "T." << false;
    QTest::newRow("quoted with a pair of surrogates") << QStringLiteral("\"a\U0001F600\"") << true;
    QTest::newRow("quoted with a lone high surrogate")
        << (QStringLiteral("\"a") + QChar(0xD800) + QStringLiteral("b\"")) << false;
    QTest::newRow("quoted with a lone low surrogate")
        << (QStringLiteral("\"a") + QChar(0xDC00) + QStringLiteral("\"")) << false;
}

void TestDatabase::sqlIdentifiers()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isSqlIdentifier(name), valid);
}

void TestDatabase::boolsAndPlaceholders()
{
    // SQLBool maps a bool to 1 or 0 and an integer to false only for 0, so -7 is true.
    QCOMPARE(TmyFibDataBase::SQLBool(true), 1);
    QCOMPARE(TmyFibDataBase::SQLBool(false), 0);
    QCOMPARE(TmyFibDataBase::SQLBool(std::int32_t { 0 }), false);
    QCOMPARE(TmyFibDataBase::SQLBool(std::int32_t { -7 }), true);
    // The placeholder is found whatever its case, and every occurrence is replaced: ":x < :X" with
    // -3 gives "-3 < -3".
    QCOMPARE(TmyFibDataBase::SQL_SR(QStringLiteral("select * from T where id = :ID"), 42, QStringLiteral(":id")),
        QStringLiteral("select * from T where id = 42"));
    QCOMPARE(TmyFibDataBase::SQL_SR(QStringLiteral(":x < :X"), -3, QStringLiteral(":x")), QStringLiteral("-3 < -3"));
}

void TestDatabase::memoryStream()
{
    TMemoryStream s;
    QCOMPARE(s.Write("abc", 3), 3);
    // Writing after moving past the end fills the gap with zero bytes: "abc" then position 5 gives
    // "abc\0\0z", six bytes.
    s.SetPosition(5);
    s.Write("z", 1);
    QCOMPARE(s.Bytes(), QByteArray("abc\0\0z", 6));
    // Seeking 2 back from the end of six bytes lands on 4, so a read of 8 returns only the 2 bytes
    // left.
    QCOMPARE(s.Seek(-2, TMemoryStream::Origin::End), 4);
    char buffer[8] = {};
    QCOMPARE(s.Read(buffer, 8), 2);
    QCOMPARE(QByteArray(buffer, 2), QByteArray("\0z", 2));
    // Seeking before the start stops at position 0 instead of failing.
    QCOMPARE(s.Seek(-100, TMemoryStream::Origin::Current), 0);
    // SetSize shortens the content to its first two bytes; Clear then resets both size and
    // position.
    s.SetSize(2);
    QCOMPARE(s.Bytes(), QByteArray("ab"));
    s.Clear();
    QCOMPARE(s.Size(), 0);
    QCOMPARE(s.Position(), 0);
}

// Every operation on its main path: the statement lines it runs, its result, what the
// database holds afterwards (read through another transaction, so only what was
// committed), and whether it leaves its transaction in progress (reads do, writes commit).
void TestDatabase::mainPath_data()
{
    // Columns: the operation, the statement lines it leaves in the query, its result, an optional
    // committed check with its expected value, and whether tr_ is left in progress.
    QTest::addColumn<Op>("op");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QVariant>("checked");
    QTest::addColumn<bool>("leftInProgress");

    // An invalid QVariant stands for operations that return nothing and for rows with no check.
    const QVariant none;
    // The expected lines are the helper's statement text exactly, spacing included, so any change
    // to a statement shows up here.
    QTest::newRow("UpdateString") << Op([](auto& f, auto& q) { return f.UpdateString(q, 2, "nowy", "T", "S"); })
                                  << QStringList { "UPDATE T set S= :ss ", "WHERE id = :id" } << QVariant(true)
                                  << "select S from T where id = 2" << QVariant("nowy") << false;
    QTest::newRow("UpdateStringOnId") << Op([](auto& f, auto& q) {
        return f.UpdateStringOnId(q, 10, "x", "T", "S", "K");
    }) << QStringList { "UPDATE T set S= :ss ", "WHERE K = :id" }
                                      << QVariant(true) << "select S from T where id = 1" << QVariant("x") << false;
    // ScopedClock fixes "now" at 23:30 on 2023-05-06; the helper writes that day into DT, so the
    // check reads "77 2023-05-06".
    QTest::newRow("UpdateNumWithData") << Op([](auto& f, auto& q) {
        const ScopedClock clock(moment(2023, 5, 6, 23, 30, 0));
        return f.UpdateNumWithData(q, 1, 77, "T", "N", "DT");
    }) << QStringList { "UPDATE T set N= :prz, DT= :pr", "WHERE id = :id" }
                                       << QVariant(true) << "select N || ' ' || DT from T where id = 1"
                                       << QVariant("77 2023-05-06") << false;
    QTest::newRow("UpdateInt") << Op([](auto& f, auto& q) { return f.UpdateInt(q, 3, "T", "N", 5); })
                               << QStringList { "UPDATE T set N= :ss ", "WHERE id = :id" } << QVariant(true)
                               << "select N from T where id = 3" << QVariant(5) << false;
    QTest::newRow("UpdateTime") << Op([](auto& f, auto& q) {
        return f.UpdateTime(q, 1, "T", "D", moment(2024, 2, 29, 23, 59, 58));
    }) << QStringList { "UPDATE T set D= :ss ", "WHERE id = :id" }
                                << QVariant(true) << "select cast(D as varchar(30)) from T where id = 1"
                                << QVariant("2024-02-29 23:59:58.0000") << false;
    QTest::newRow("UpdateFloat") << Op([](auto& f, auto& q) { return f.UpdateFloat(q, 2, 2.25f, "T", "F"); })
                                 << QStringList { "UPDATE T set F= :prz", "WHERE id = :id" } << QVariant(true)
                                 << "select F from T where id = 2" << QVariant(2.25) << false;
    // N of row 1 is 0, so InverseValue writes 1; it uses the same UPDATE text as UpdateInt.
    QTest::newRow("InverseValue") << Op([](auto& f, auto& q) { return f.InverseValue(q, 1, "T", "N"); })
                                  << QStringList { "UPDATE T set N= :ss ", "WHERE id = :id" } << QVariant(true)
                                  << "select N from T where id = 1" << QVariant(1) << false;
    QTest::newRow("DeleteRecords") << Op([](auto& f, auto& q) { return f.DeleteRecords(q, 3, "T"); })
                                   << QStringList { "delete from T where id = :id" } << QVariant(true)
                                   << "select count(*) from T" << QVariant(4) << false;
    QTest::newRow("DeleteRecordsEx") << Op([](auto& f, auto& q) { return f.DeleteRecordsEx(q, 20, "T", "K"); })
                                     << QStringList { "delete from T where K = :id" } << QVariant(true)
                                     << "select count(*) from T where id = 2" << QVariant(0) << false;
    // Removes the PAIRS row with A 10 and B 30 (id 2), so only id 1 remains in the list.
    QTest::newRow("DeleteRecordsIdId") << Op([](auto& f, auto& q) {
        return f.DeleteRecordsIdId(q, 10, 30, "PAIRS", "A", "B");
    }) << QStringList { "delete from PAIRS where A = :id1 and B = :id2" }
                                       << QVariant(true) << "select cast(list(id) as varchar(20)) from PAIRS"
                                       << QVariant("1") << false;
    QTest::newRow("InsertStringAndInteger")
        << Op([](auto& f, auto& q) { return f.InsertStringAndInteger(q, 9, "dziewięć", "T", "S", "id"); })
        << QStringList { "Insert into T (S, id) Values ( :str, :num)" } << QVariant(true)
        << "select S from T where id = 9" << QVariant("dziewięć") << false;
    QTest::newRow("InsertIntegerAndInteger")
        << Op([](auto& f, auto& q) { return f.InsertIntegerAndInteger(q, 7, 8, "PAIRS", "A", "B"); })
        << QStringList { "Insert into PAIRS (A, B) Values ( :id1, :id2)" } << QVariant(true)
        << "select count(*) from PAIRS where A = 7 and B = 8" << QVariant(1) << false;
    QTest::newRow("UpdateBlob") << Op([none](auto& f, auto& q) {
        TMemoryStream s;
        s.Write("abc", 3);
        f.UpdateBlob(q, 1, "T", "B", s);
        return none;
    }) << QStringList { "UPDATE T set B= :blo", "Where id= :id" }
                                << none << "select octet_length(B) from T where id = 1" << QVariant(3) << false;
    QTest::newRow("CommandSQL") << Op([none](auto& f, auto& q) {
        f.CommandSQL(q, "update T set N = 42 where id = 4");
        return none;
    }) << QStringList { "update T set N = 42 where id = 4" }
                                << none << "select N from T where id = 4" << QVariant(42) << false;
    QTest::newRow("CommandSQL_ID") << Op([none](auto& f, auto& q) {
        f.CommandSQL_ID(q, "update T set N = 43 where id = :id", 4);
        return none;
    }) << QStringList { "update T set N = 43 where id = :id" }
                                   << none << "select N from T where id = 4" << QVariant(43) << false;
    // Row 1's blob is null, so nothing is written and the stream stays empty; like every read here
    // it leaves tr_ in progress.
    QTest::newRow("GetBlob") << Op([](auto& f, auto& q) {
        TMemoryStream s;
        f.GetBlob(q, 1, "T", "B", s);
        return QVariant(qlonglong { s.Size() });
    }) << QStringList { "select id,B from T", "Where id= :id" }
                             << QVariant(qlonglong { 0 }) << QString() << none << true;
    QTest::newRow("GetString") << Op([](auto& f, auto& q) { return f.GetString(q, 1, "T", "S"); })
                               << QStringList { "select id, S from T where id = :id " } << QVariant("jeden")
                               << QString() << none << true;
    QTest::newRow("GetStrOnID") << Op([](auto& f, auto& q) { return f.GetStrOnID(q, 2, "S", "T"); })
                                << QStringList { "select S from T where id=:id" } << QVariant("dwa") << QString()
                                << none << true;
    QTest::newRow("GetStrOnIDEx") << Op([](auto& f, auto& q) { return f.GetStrOnIDEx(q, 30, "T", "S", "K"); })
                                  << QStringList { "select S from T where K=:id" } << QVariant("trzy") << QString()
                                  << none << true;
    QTest::newRow("GetInteger") << Op([](auto& f, auto& q) { return f.GetInteger(q, 3, "T", "N"); })
                                << QStringList { "select id, N from T where id = :id " } << QVariant(2) << QString()
                                << none << true;
    // Row 5's null N reads as 0, which differs from the -1 that a missing row gives in noRow.
    QTest::newRow("GetInteger of a column holding no value")
        << Op([](auto& f, auto& q) { return f.GetInteger(q, 5, "T", "N"); })
        << QStringList { "select id, N from T where id = :id " } << QVariant(0) << QString() << none << true;
    QTest::newRow("GetFloat") << Op([](auto& f, auto& q) { return f.GetFloat(q, 1, "T", "F"); })
                              << QStringList { "select id, F from T where id = :id " } << QVariant(1.5f) << QString()
                              << none << true;
    QTest::newRow("GetDateTime") << Op([](auto& f, auto& q) { return f.GetDateTime(q, 1, "T", "D"); })
                                 << QStringList { "select id, D from T where id = :id " }
                                 << QVariant(moment(2024, 3, 1, 10, 20, 30)) << QString() << none << true;
    QTest::newRow("FindID") << Op([](auto& f, auto& q) { return f.FindID(q, "trzy", "T", "S"); })
                            << QStringList { "select id  from T where S =  :st " } << QVariant(3) << QString() << none
                            << true;
    QTest::newRow("GetMaxId") << Op([](auto& f, auto& q) { return f.GetMaxId(q, "T"); })
                              << QStringList { "select max(id) from T" } << QVariant(5) << QString() << none << true;
    QTest::newRow("AllRecordInTable") << Op([](auto& f, auto& q) { return f.AllRecordInTable(q, "T"); })
                                      << QStringList { "select  count(*) from T" } << QVariant(5) << QString() << none
                                      << true;
    // GEN_X starts at 10, so advancing by 1 returns 11.
    QTest::newRow("GetGenerator") << Op([](auto& f, auto& q) { return f.GetGenerator(q, "GEN_X", 1); })
                                  << QStringList { "select gen_id( GEN_X,1 ) from rdb$database " } << QVariant(11)
                                  << QString() << none << true;
    QTest::newRow("IsIDinTable") << Op([](auto& f, auto& q) { return f.IsIDinTable(q, 4, "T"); })
                                 << QStringList { "select id from T where id = :id " } << QVariant(true) << QString()
                                 << none << true;
    QTest::newRow("IsIntInTable") << Op([](auto& f, auto& q) { return f.IsIntInTable(q, 40, "T", "K"); })
                                  << QStringList { "select K from T where K = :id " } << QVariant(true) << QString()
                                  << none << true;
    QTest::newRow("IsIdAndIdInTable") << Op([](auto& f, auto& q) {
        return f.IsIdAndIdInTable(q, 10, 20, "PAIRS", "A", "B");
    }) << QStringList { "select id from PAIRS where A = :id and B = :id2" }
                                      << QVariant(true) << QString() << none << true;
    QTest::newRow("IsTxtInTable") << Op([](auto& f, auto& q) { return f.IsTxtInTable(q, "T", "dwa", "S"); })
                                  << QStringList { "select id from T where S = :sx" } << QVariant(true) << QString()
                                  << none << true;
    // SelectSQL leaves its result open on the query, so the first field can still be read after it
    // returns.
    QTest::newRow("SelectSQL") << Op([](auto& f, auto& q) {
        f.SelectSQL(q, "select S from T where id = 4");
        return QVariant(q.Fields(0).AsString());
    }) << QStringList { "select S from T where id = 4" }
                               << QVariant("cztery") << QString() << none << true;
}

void TestDatabase::mainPath()
{
    QFETCH(Op, op);
    QFETCH(QStringList, lines);
    QFETCH(QVariant, result);
    QFETCH(QString, check);
    QFETCH(QVariant, checked);
    QFETCH(bool, leftInProgress);

    // The statement lines are checked on q_ after the operation, so they are those of the last
    // statement it set; tr_ is checked before scalar(), which uses admin_.
    QCOMPARE(op(*fib_, *q_), result);
    QCOMPARE(linesOf(q_->SQL), lines);
    QCOMPARE(tr_->Active(), leftInProgress);
    if (!check.isEmpty())
        QCOMPARE(scalar(check).Value(), checked);
}

void TestDatabase::noRow_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QVariant>("result");
    // No row has id 999 and no S is "brak": each read gives its "not found" value, such as -1 for
    // GetInteger and 0 for FindID, values that differ from the failure results in failures_data.
    QTest::newRow("GetString") << Op([](auto& f, auto& q) { return f.GetString(q, 999, "T", "S"); })
                               << QVariant(QString());
    QTest::newRow("GetInteger") << Op([](auto& f, auto& q) { return f.GetInteger(q, 999, "T", "N"); }) << QVariant(-1);
    QTest::newRow("GetFloat") << Op([](auto& f, auto& q) { return f.GetFloat(q, 999, "T", "F"); }) << QVariant(0.0f);
    QTest::newRow("GetDateTime") << Op([](auto& f, auto& q) { return f.GetDateTime(q, 999, "T", "D"); })
                                 << QVariant(0.0);
    QTest::newRow("FindID") << Op([](auto& f, auto& q) { return f.FindID(q, "brak", "T", "S"); }) << QVariant(0);
    QTest::newRow("IsIDinTable") << Op([](auto& f, auto& q) { return f.IsIDinTable(q, 999, "T"); }) << QVariant(false);
    QTest::newRow("IsIntInTable") << Op([](auto& f, auto& q) { return f.IsIntInTable(q, 999, "T", "K"); })
                                  << QVariant(false);
    QTest::newRow("IsIdAndIdInTable") << Op([](auto& f, auto& q) {
        return f.IsIdAndIdInTable(q, 10, 999, "PAIRS", "A", "B");
    }) << QVariant(false);
    QTest::newRow("IsTxtInTable") << Op([](auto& f, auto& q) { return f.IsTxtInTable(q, "T", "brak", "S"); })
                                  << QVariant(false);
    QTest::newRow("AllRecordInTable of an empty table")
        << Op([](auto& f, auto& q) { return f.AllRecordInTable(q, "EMPTY_T"); }) << QVariant(0);
    // max(id) of an empty table reads as 0, like the count.
    QTest::newRow("GetMaxId of an empty table")
        << Op([](auto& f, auto& q) { return f.GetMaxId(q, "EMPTY_T"); }) << QVariant(0);
    QTest::newRow("GetStrOnID") << Op([](auto& f, auto& q) { return f.GetStrOnID(q, 999, "S", "T"); })
                                << QVariant(QString());
    QTest::newRow("GetBlob writes nothing") << Op([](auto& f, auto& q) {
        TMemoryStream s;
        f.GetBlob(q, 999, "T", "B", s);
        return QVariant(qlonglong { s.Size() });
    }) << QVariant(qlonglong { 0 });
    // An UPDATE that matches no row still counts as success.
    QTest::newRow("UpdateInt of a missing row still succeeds")
        << Op([](auto& f, auto& q) { return f.UpdateInt(q, 999, "T", "N", 1); }) << QVariant(true);
}

void TestDatabase::noRow()
{
    QFETCH(Op, op);
    QFETCH(QVariant, result);
    QCOMPARE(op(*fib_, *q_), result);
    // The table keeps its five rows: no operation in these rows inserted or deleted anything.
    QCOMPARE(scalar("select count(*) from T").AsInteger(), 5);
}

// Each operation that catches its errors, with a table that does not exist, a column that
// does not exist, and a name that is no SQL identifier (which must run nothing at all: the
// query keeps its old statement and no transaction starts). The table stays untouched.
void TestDatabase::failures_data()
{
    QTest::addColumn<NamedOp>("op");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("failure");
    QTest::addColumn<bool>("runs");

    // hasColumn is false for operations that take only a table name, which get no column rows;
    // failure is the result expected from every failing row of that operation.
    struct Case {
        const char* name;
        bool hasColumn;
        QVariant failure;
        NamedOp op;
    };
    const QVariant none;
    const Case cases[] = {
        { "UpdateString", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.UpdateString(q, 1, "x", t, c); } },
        { "UpdateStringOnId", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.UpdateStringOnId(q, 1, "x", t, "S", c); } },
        { "UpdateNumWithData", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.UpdateNumWithData(q, 1, 1, t, c, "DT"); } },
        { "UpdateInt", true, false, [](auto& f, auto& q, auto& t, auto& c) { return f.UpdateInt(q, 1, t, c, 1); } },
        { "UpdateTime", true, false, [](auto& f, auto& q, auto& t, auto& c) { return f.UpdateTime(q, 1, t, c, 1.0); } },
        { "UpdateFloat", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.UpdateFloat(q, 1, 1.0f, t, c); } },
        { "InverseValue", true, false, [](auto& f, auto& q, auto& t, auto& c) { return f.InverseValue(q, 1, t, c); } },
        { "DeleteRecords", false, false, [](auto& f, auto& q, auto& t, auto&) { return f.DeleteRecords(q, 1, t); } },
        { "DeleteRecordsEx", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.DeleteRecordsEx(q, 1, t, c); } },
        { "DeleteRecordsIdId", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.DeleteRecordsIdId(q, 1, 0, t, "id", c); } },
        { "InsertStringAndInteger", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.InsertStringAndInteger(q, 99, "x", t, c, "id"); } },
        { "InsertIntegerAndInteger", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.InsertIntegerAndInteger(q, 99, 1, t, "id", c); } },
        { "UpdateBlob", true, none,
            [none](auto& f, auto& q, auto& t, auto& c) {
                TMemoryStream s;
                s.Write("x", 1);
                f.UpdateBlob(q, 1, t, c, s);
                return none;
            } },
        { "GetBlob", true, QVariant(qlonglong { 0 }),
            [](auto& f, auto& q, auto& t, auto& c) {
                TMemoryStream s;
                f.GetBlob(q, 1, t, c, s);
                return QVariant(qlonglong { s.Size() });
            } },
        { "GetString", true, QString(), [](auto& f, auto& q, auto& t, auto& c) { return f.GetString(q, 1, t, c); } },
        { "GetInteger", true, -1, [](auto& f, auto& q, auto& t, auto& c) { return f.GetInteger(q, 1, t, c); } },
        { "GetFloat", true, 0.0f, [](auto& f, auto& q, auto& t, auto& c) { return f.GetFloat(q, 1, t, c); } },
        { "GetDateTime", true, 0.0, [](auto& f, auto& q, auto& t, auto& c) { return f.GetDateTime(q, 1, t, c); } },
        { "FindID", true, -1, [](auto& f, auto& q, auto& t, auto& c) { return f.FindID(q, "jeden", t, c); } },
        { "AllRecordInTable", false, -1, [](auto& f, auto& q, auto& t, auto&) { return f.AllRecordInTable(q, t); } },
        { "GetGenerator", false, -1, [](auto& f, auto& q, auto& t, auto&) { return f.GetGenerator(q, t, 1); } },
        { "IsIDinTable", false, false, [](auto& f, auto& q, auto& t, auto&) { return f.IsIDinTable(q, 1, t); } },
        { "IsIntInTable", true, false, [](auto& f, auto& q, auto& t, auto& c) { return f.IsIntInTable(q, 1, t, c); } },
        { "IsIdAndIdInTable", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.IsIdAndIdInTable(q, 1, 10, t, "id", c); } },
        { "IsTxtInTable", true, false,
            [](auto& f, auto& q, auto& t, auto& c) { return f.IsTxtInTable(q, t, "jeden", c); } },
    };
    // Each case gets a missing table and a table text that is no identifier, and, when it takes a
    // column, a missing column and a column text that is no identifier.
    for (const Case& c : cases) {
        // GetGenerator takes a generator name where the others take a table, so its existing name
        // is GEN_X and its refused text is shaped for its own statement.
        const bool generator = QByteArray(c.name) == "GetGenerator";
        const QString table = generator ? QStringLiteral("GEN_X") : QStringLiteral("T");
        QTest::addRow("%s, missing %s", c.name, generator ? "generator" : "table")
            << c.op << QStringLiteral("NOPE") << QStringLiteral("N") << c.failure << true;
        QTest::addRow("%s, name that is no identifier", c.name)
            << c.op
            << (generator ? QStringLiteral("GEN_X,1) from rdb$database --") : QStringLiteral("T where 1=1 or id"))
            << QStringLiteral("N") << c.failure << false;
        if (c.hasColumn) {
            QTest::addRow("%s, missing column", c.name) << c.op << table << QStringLiteral("NOPE") << c.failure << true;
            QTest::addRow("%s, column that would inject SQL", c.name)
                << c.op << table << QStringLiteral("S = 'hacked', B") << c.failure << false;
        }
    }
}

void TestDatabase::failures()
{
    QFETCH(NamedOp, op);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, failure);
    QFETCH(bool, runs);

    // A planted statement tells the two kinds of row apart: an operation that ran replaced it,
    // while a refused name must leave the query holding just this line.
    q_->SQL.Add(QStringLiteral("earlier statement"));
    QStringList messages;
    // These operations fail quietly: no message may be shown.
    const ScopedMessageHandler recorder([&](const QString& m) { messages << m; });

    QCOMPARE(op(*fib_, *q_, table, column), failure);
    // Whatever ran was rolled back, so tr_ is not in progress after the failure.
    QVERIFY(!tr_->Active());
    QCOMPARE(linesOf(q_->SQL) == QStringList { QStringLiteral("earlier statement") }, !runs);
    QVERIFY(messages.isEmpty());
    // Every row of T, as id:S:N:blob length, is still as init wrote it; row 5 reads "5:::" because
    // all its values are null.
    QCOMPARE(scalar("select list(x, ',') from (select id || ':' || coalesce(S, '') || ':' || "
                    "coalesce(cast(N as varchar(11)), '') || ':' || coalesce(cast(octet_length(B) as varchar(11)), '') "
                    "as x from T order by id)")
                 .AsString(),
        QStringLiteral("1:jeden:0:,2:dwa:1:,3:trzy:2:,4:cztery:-1:,5:::"));
    // GEN_X still reads 10, so even GetGenerator with a refused name advanced nothing.
    QCOMPARE(scalar("select gen_id(GEN_X, 0) from rdb$database").AsInteger(), 10);
}

void TestDatabase::errorsReachCallerWithoutRollback_data()
{
    // These operations raise EDatabaseError instead of returning a failure result; runs says
    // whether the statement reached the engine.
    QTest::addColumn<Op>("op");
    QTest::addColumn<bool>("runs");
    QTest::newRow("GetStrOnID, missing table")
        << Op([](auto& f, auto& q) { return f.GetStrOnID(q, 1, "S", "NOPE"); }) << true;
    QTest::newRow("GetStrOnID, missing column")
        << Op([](auto& f, auto& q) { return f.GetStrOnID(q, 1, "NOPE", "T"); }) << true;
    QTest::newRow("GetStrOnIDEx, missing column")
        << Op([](auto& f, auto& q) { return f.GetStrOnIDEx(q, 1, "T", "S", "NOPE"); }) << true;
    QTest::newRow("GetMaxId, missing table") << Op([](auto& f, auto& q) { return f.GetMaxId(q, "NOPE"); }) << true;
    QTest::newRow("GetStrOnID, no identifier")
        << Op([](auto& f, auto& q) { return f.GetStrOnID(q, 1, "S", "T where 1=1 or id"); }) << false;
    QTest::newRow("GetStrOnIDEx, no identifier")
        << Op([](auto& f, auto& q) { return f.GetStrOnIDEx(q, 1, "T", "S", "K=K or id"); }) << false;
    QTest::newRow("GetMaxId, no identifier") << Op([](auto& f, auto& q) { return f.GetMaxId(q, "T;"); }) << false;
}

void TestDatabase::errorsReachCallerWithoutRollback()
{
    QFETCH(Op, op);
    QFETCH(bool, runs);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, op(*fib_, *q_));
    // A statement that ran and failed leaves its transaction for the caller to end.
    QCOMPARE(tr_->Active(), runs);
}

void TestDatabase::blobsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Sizes 0, a single zero byte and 1 MiB of the varying pattern.
    QTest::newRow("0 bytes") << QByteArray();
    QTest::newRow("1 byte") << QByteArray(1, '\0');
    QTest::newRow("1 MiB") << pattern(1024 * 1024);
}

void TestDatabase::blobsRoundTrip()
{
    QFETCH(QByteArray, bytes);
    TMemoryStream out;
    out.Write(bytes);
    out.SetPosition(0); // the whole content is stored, whatever the position
    // A non-empty stream is also moved to position 1, to show that the stored content does not
    // depend on the position.
    if (bytes.size() > 0)
        out.SetPosition(1);
    fib_->UpdateBlob(*q_, 2, "T", "B", out);
    // octet_length equals the byte count, so a 0-byte stream is stored as a 0-byte blob, not as
    // null.
    QCOMPARE(scalar("select octet_length(B) from T where id = 2").Value(), QVariant(qlonglong { bytes.size() }));

    TMemoryStream in;
    // "XY" is written first, so the read bytes must follow it and not overwrite it.
    in.Write("XY", 2);
    fib_->GetBlob(*q_, 2, "T", "B", in);
    QCOMPARE(in.Bytes(), QByteArray("XY") + bytes); // written at the stream's position
}

void TestDatabase::blobOfLines()
{
    TStringList lines;
    lines.Add(QStringLiteral("{\\rtf1 Zażółć}"));
    lines.Add(QString());
    lines.Add(QStringLiteral("gęślą jaźń"));
    // Each line is followed by CRLF, the empty one and the last one included, and the text is
    // encoded in Windows-1250, one byte per Polish letter.
    fib_->UpdateBlobRTF(*q_, 3, "T", "B", lines);
    TMemoryStream in;
    fib_->GetBlob(*q_, 3, "T", "B", in);
    QCOMPARE(in.Bytes(), toAnsi(QStringLiteral("{\\rtf1 Zażółć}\r\n\r\ngęślą jaźń\r\n")));
    // "{\rtf1 Za" is nine characters, so index 9 is the byte of "ż".
    QCOMPARE(in.Bytes().at(9), '\xBF'); // "ż" in Windows-1250
}

void TestDatabase::polishTextRoundTrips()
{
    // Polish letters in both cases must survive writing, reading and lookup unchanged.
    const QString text = QStringLiteral("Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
    QVERIFY(fib_->UpdateString(*q_, 4, text, "T", "S"));
    QCOMPARE(fib_->GetString(*q_, 4, "T", "S"), text);
    QCOMPARE(fib_->FindID(*q_, text, "T", "S"), 4);
    QVERIFY(fib_->IsTxtInTable(*q_, "T", text, "S"));
    // The lower-case text is not found, so the comparison is case-sensitive.
    QVERIFY(!fib_->IsTxtInTable(*q_, "T", text.toLower(), "S"));
    QVERIFY(fib_->InsertStringAndInteger(*q_, 6, QStringLiteral("źdźbło"), "T", "S", "id"));
    QCOMPARE(fib_->GetStrOnID(*q_, 6, "S", "T"), QStringLiteral("źdźbło"));
}

void TestDatabase::isqlReadsWhatTheHelperWrote()
{
    QVERIFY(fib_->UpdateString(*q_, 1, QStringLiteral("Łódź żółta"), "T", "S"));
    QVERIFY(fib_->UpdateInt(*q_, 1, "T", "N", 123456));
    QVERIFY(fib_->InsertIntegerAndInteger(*q_, 77, 88, "PAIRS", "A", "B"));
    fib_->GetInteger(*q_, 1, "T", "N"); // this process keeps the database open meanwhile
    // isql-fb is another client reading the committed values through its own connection, while
    // this process still holds the database.
    const QString out = fixture_->isql(*db_,
        QStringLiteral("set list on;\n"
                       "select S, N from T where id = 1;\n"
                       "select B from PAIRS where A = 77;\n"));
    QVERIFY2(out.contains(QStringLiteral("Łódź żółta")), qPrintable(out));
    // The regular expressions allow any blank space between a column name and its value in isql's
    // list output.
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("N\\s+123456"))), qPrintable(out));
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("B\\s+88"))), qPrintable(out));
}

void TestDatabase::generatorAdvances()
{
    // Each call adds the step and returns the new value: 10 becomes 11 and 12, step 0 reads 12
    // unchanged, 5 gives 17 and -7 goes back to 10.
    QCOMPARE(fib_->GetGenerator(*q_, "GEN_X", 1), 11);
    QCOMPARE(fib_->GetGenerator(*q_, "GEN_X", 1), 12);
    QCOMPARE(fib_->GetGenerator(*q_, "GEN_X", 0), 12);
    QCOMPARE(fib_->GetGenerator(*q_, "GEN_X", 5), 17);
    QCOMPARE(fib_->GetGenerator(*q_, "GEN_X", -7), 10);
    // Generators are not part of transactions: the advance stays although the read is
    // rolled back by the next operation.
    QCOMPARE(fib_->GetInteger(*q_, 1, "T", "N"), 0);
    // admin_ sees 10, the value left by the step of -7, even though the reads themselves were
    // rolled back.
    QCOMPARE(scalar("select gen_id(GEN_X, 0) from rdb$database").AsInteger(), 10);
}

void TestDatabase::inverseValue_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // InverseValue writes 1 when N is 0 or null and 0 for any other value, so 2 and -1 both become
    // 0.
    QTest::newRow("0 becomes 1") << 1 << 0 << 1;
    QTest::newRow("1 becomes 0") << 2 << 1 << 0;
    QTest::newRow("2 becomes 0") << 3 << 2 << 0;
    QTest::newRow("-1 becomes 0") << 4 << -1 << 0;
    QTest::newRow("no value becomes 1") << 5 << 0 << 1;
}

void TestDatabase::inverseValue()
{
    QFETCH(int, id);
    QFETCH(int, before);
    QFETCH(int, after);
    QCOMPARE(fib_->GetInteger(*q_, id, "T", "N"), before);
    QVERIFY(fib_->InverseValue(*q_, id, "T", "N"));
    QCOMPARE(scalar(QStringLiteral("select N from T where id = %1").arg(id)).AsInteger(), after);
    // The write is committed, so no transaction is left in progress.
    QVERIFY(!tr_->Active());

    // A missing row gives false here, unlike UpdateInt, which reports success for a missing row.
    QVERIFY(!fib_->InverseValue(*q_, 999, "T", "N"));
    QCOMPARE(scalar("select count(*) from T").AsInteger(), 5);
}

void TestDatabase::nextOperationRollsBackWhatAReadLeft()
{
    TpFIBDataSet ds;
    ds.SetTransaction(tr_.get());
    // The data set's result lives in tr_, the same transaction the next read on q_ uses.
    fib_->SelectSQL(ds, QStringLiteral("select id from T"));
    QVERIFY(ds.Active());

    // The read first rolls back what tr_ had in progress, which closes the data set, then leaves
    // its own result open.
    QCOMPARE(fib_->GetInteger(*q_, 2, "T", "N"), 1);
    QVERIFY(tr_->Active());
    QVERIFY(q_->Open());
    QVERIFY(!ds.Active()); // its result went with the transaction that the read rolled back

    // The caller changes a row in the transaction the read left in progress, and commits nothing.
    q_->Close();
    q_->SQL.Clear();
    q_->SQL.Add(QStringLiteral("update T set N = 99 where id = 2"));
    q_->ExecQuery();
    // This read rolls back the uncommitted update of row 2, so row 2 reads 1 again and admin_
    // never sees 99.
    QCOMPARE(fib_->GetInteger(*q_, 3, "T", "N"), 2);
    QCOMPARE(fib_->GetInteger(*q_, 2, "T", "N"), 1);
    QCOMPARE(scalar("select N from T where id = 2").AsInteger(), 1);
}

void TestDatabase::integerOutside32BitsIsAnError()
{
    // GEN_X at INT32_MAX: step 0 reads it back, and step 1 makes 2147483648, which does not fit 32
    // bits and gives the failure result -1.
    exec({ QStringLiteral("set generator GEN_X to 2147483647") });
    QCOMPARE(fib_->GetGenerator(*q_, "GEN_X", 0), INT32_MAX);
    QCOMPARE(fib_->GetGenerator(*q_, "GEN_X", 1), -1);
    fib_->SelectSQL(*q_,
        QStringLiteral("select cast(2.75 as double precision), cast(-2.75 as double precision) "
                       "from rdb$database"));
    // Converting to an integer cuts toward zero, so 2.75 gives 2 and -2.75 gives -2.
    QCOMPARE(q_->Fields(0).AsInteger(), 2);
    QCOMPARE(q_->Fields(1).AsInteger(), -2);
}

// Reading a row that raises an error is a failure, never "no row": each operation handles it
// as it handles any other error (row 3 of V_BAD raises "division by zero").
void TestDatabase::failedRowReads_data()
{
    // raises is true for the operations that pass errors to the caller; the others return their
    // failure result and roll back.
    QTest::addColumn<Op>("op");
    QTest::addColumn<QVariant>("failure");
    QTest::addColumn<bool>("raises");
    QTest::newRow("AllRecordInTable") << Op([](auto& f, auto& q) { return f.AllRecordInTable(q, "V_BAD"); })
                                      << QVariant(-1) << false;
    QTest::newRow("FindID") << Op([](auto& f, auto& q) { return f.FindID(q, "brak", "V_BAD", "S"); }) << QVariant(-1)
                            << false;
    QTest::newRow("GetMaxId") << Op([](auto& f, auto& q) { return f.GetMaxId(q, "V_BAD"); }) << QVariant() << true;
    QTest::newRow("GetStrOnID") << Op([](auto& f, auto& q) { return f.GetStrOnID(q, 3, "S", "V_BAD"); }) << QVariant()
                                << true;
    QTest::newRow("GetStrOnIDEx") << Op([](auto& f, auto& q) { return f.GetStrOnIDEx(q, 3, "V_BAD", "S", "id"); })
                                  << QVariant() << true;
}

void TestDatabase::failedRowReads()
{
    QFETCH(Op, op);
    QFETCH(QVariant, failure);
    QFETCH(bool, raises);
    if (raises) {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, op(*fib_, *q_));
        QVERIFY(tr_->Active()); // passed on without a rollback
    } else {
        QCOMPARE(op(*fib_, *q_), failure);
        QVERIFY(!tr_->Active());
    }
}

// A table whose data pages are overwritten must not look empty.
void TestDatabase::damagedDatabase()
{
    // A database of its own, so damaging it leaves helper.fdb untouched.
    std::unique_ptr<TpFIBDatabase> db = fixture_->createDatabase(QStringLiteral("damaged.fdb"));
    const QString path = db->DBName;
    {
        TpFIBTransaction tr(db.get());
        TpFIBQuery q;
        q.SetTransaction(&tr);
        TmyFibDataBase fib;
        fib.CommandSQL(q, QStringLiteral("create table BIG (id integer, S varchar(100))"));
        // 3000 rows, enough for the table's data to occupy pages of its own that the loop below
        // can find.
        fib.CommandSQL(q,
            QStringLiteral("execute block as declare i integer = 0; begin while (i < 3000) do begin "
                           "insert into BIG values (:i, 'wiersz numer ' || :i); i = i + 1; end end"));
        // The braces destroy the transaction, query and helper before the database is closed.
        QCOMPARE(fib.AllRecordInTable(q, "BIG"), 3000);
    }
    db->Close();

    // Overwrite the data pages of the table (page type 5, relation id from 128 on, at byte 20).
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 8192;
    int damaged = 0;
    for (qint64 at = 0; at + pageSize <= file.size(); at += pageSize) {
        QVERIFY(file.seek(at));
        const QByteArray head = file.read(22);
        // The relation number is read as a little-endian 16-bit value from bytes 20 and 21 of each
        // page's first 22 bytes.
        const int relation = static_cast<unsigned char>(head.at(20)) | static_cast<unsigned char>(head.at(21)) << 8;
        if (head.at(0) != 5 || relation < 128)
            continue;
        QVERIFY(file.seek(at));
        QCOMPARE(file.write(QByteArray(pageSize, '\xA5')), pageSize);
        ++damaged;
    }
    file.close();
    // At least one page must have been overwritten, else the checks below would prove nothing.
    QVERIFY(damaged > 0);

    db->Open();
    TpFIBTransaction tr(db.get());
    TpFIBQuery q;
    q.SetTransaction(&tr);
    TmyFibDataBase fib;
    // The damaged table reads as a failure: -1 from the quiet operations and an error from
    // GetMaxId, never 0 or "not found".
    QCOMPARE(fib.AllRecordInTable(q, "BIG"), -1);
    QCOMPARE(fib.FindID(q, "brak", "BIG", "S"), -1);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, fib.GetMaxId(q, "BIG"));
}

// The engine converts each value to its column's type, and refuses what that type cannot
// hold exactly; nothing is stored changed.
void TestDatabase::engineConvertsValues_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("check");
    QTest::addColumn<int>("checked");
    // Rows with an empty check only compare the operation's result.
    const QString sm = QStringLiteral("select SM from CONV where id = 1");
    const QString i = QStringLiteral("select I from CONV where id = 1");
    const QString rows = QStringLiteral("select count(*) from CONV");
    // 70000 is beyond SMALLINT's 32767, so it is refused and SM keeps 1; 32767 itself is stored.
    QTest::newRow("UpdateInt 70000 into SMALLINT")
        << Op([](auto& f, auto& q) { return f.UpdateInt(q, 1, "CONV", "SM", 70000); }) << QVariant(false) << sm << 1;
    QTest::newRow("UpdateInt 32767 into SMALLINT")
        << Op([](auto& f, auto& q) { return f.UpdateInt(q, 1, "CONV", "SM", 32767); }) << QVariant(true) << sm << 32767;
    QTest::newRow("InsertIntegerAndInteger 40000 into SMALLINT")
        << Op([](auto& f, auto& q) { return f.InsertIntegerAndInteger(q, 9, 40000, "CONV", "id", "SM"); })
        << QVariant(false) << rows << 1;
    QTest::newRow("UpdateFloat 3e9 into INTEGER")
        << Op([](auto& f, auto& q) { return f.UpdateFloat(q, 1, 3e9f, "CONV", "I"); }) << QVariant(false) << i << 0;
    QTest::newRow("UpdateString 'abc' into INTEGER")
        << Op([](auto& f, auto& q) { return f.UpdateString(q, 1, "abc", "CONV", "I"); }) << QVariant(false) << i << 0;
    // Blanks around a number are accepted, so " 12 " is stored as 12.
    QTest::newRow("UpdateString ' 12 ' into INTEGER")
        << Op([](auto& f, auto& q) { return f.UpdateString(q, 1, " 12 ", "CONV", "I"); }) << QVariant(true) << i << 12;
    QTest::newRow("FindID 'abc' in INTEGER")
        << Op([](auto& f, auto& q) { return f.FindID(q, "abc", "CONV", "I"); }) << QVariant(-1) << QString() << 0;
    // '0' converts to the integer 0 of CONV's only row, whose id is 1; likewise '00' is found as 0
    // in IsTxtInTable.
    QTest::newRow("FindID '0' in INTEGER")
        << Op([](auto& f, auto& q) { return f.FindID(q, "0", "CONV", "I"); }) << QVariant(1) << QString() << 0;
    QTest::newRow("IsTxtInTable 'abc' in INTEGER")
        << Op([](auto& f, auto& q) { return f.IsTxtInTable(q, "CONV", "abc", "I"); }) << QVariant(false) << QString()
        << 0;
    QTest::newRow("IsTxtInTable '00' in INTEGER")
        << Op([](auto& f, auto& q) { return f.IsTxtInTable(q, "CONV", "00", "I"); }) << QVariant(true) << QString()
        << 0;
}

void TestDatabase::engineConvertsValues()
{
    QFETCH(Op, op);
    QFETCH(QVariant, result);
    QFETCH(QString, check);
    QFETCH(int, checked);
    QCOMPARE(op(*fib_, *q_), result);
    if (!check.isEmpty())
        QCOMPARE(scalar(check).AsInteger(), checked);
}

namespace {

// Sets the process's local time zone, and restores it.
class ScopedTimeZone {
public:
    // Whether TZ was set is kept apart from its value, so the destructor can unset it instead of
    // leaving an empty value; tzset() makes the C library take each change.
    explicit ScopedTimeZone(const char* zone)
        : previous_(qgetenv("TZ"))
        , had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray previous_;
    bool had_;
};

} // namespace

// A date-time is a wall-clock reading: it goes to and from the database as it reads, also in
// the hour the local clock skips.
void TestDatabase::springForwardHour()
{
    // In Warsaw local time the clock jumps from 02:00 to 03:00 on both dates, so 02:30 and 02:00
    // do not exist as local times; the stored text and the value read back must still be exactly
    // these readings.
    const ScopedTimeZone warsaw("Europe/Warsaw");
    const struct {
        TDateTime value;
        const char* stored;
    } cases[] = { { moment(2023, 3, 26, 2, 30, 0), "2023-03-26 02:30:00.0000" },
        { moment(2024, 3, 31, 2, 0, 0), "2024-03-31 02:00:00.0000" } };
    for (const auto& c : cases) {
        QVERIFY(fib_->UpdateTime(*q_, 1, "T", "D", c.value));
        QCOMPARE(scalar("select cast(D as varchar(30)) from T where id = 1").AsString(), QString::fromLatin1(c.stored));
        QCOMPARE(fib_->GetDateTime(*q_, 1, "T", "D"), c.value);
    }
}

// Empty text is stored as '' and an empty stream as a 0-byte blob, however they were made.
void TestDatabase::emptyValuesAreNotNull_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("check");
    const QVariant none;
    // coalesce turns null into 'NULL', so the check reads "0" only for an empty value that is not
    // null.
    const QString text
        = QStringLiteral("select coalesce(cast(char_length(S) as varchar(9)), 'NULL') from T where id = 1");
    const QString blob
        = QStringLiteral("select coalesce(cast(octet_length(B) as varchar(9)), 'NULL') from T where id = 1");
    QTest::newRow("UpdateString, null text")
        << Op([](auto& f, auto& q) { return f.UpdateString(q, 1, QString(), "T", "S"); }) << text;
    QTest::newRow("UpdateString, empty text")
        << Op([](auto& f, auto& q) { return f.UpdateString(q, 1, QStringLiteral(""), "T", "S"); }) << text;
    QTest::newRow("UpdateStringOnId, null text")
        << Op([](auto& f, auto& q) { return f.UpdateStringOnId(q, 1, QString(), "T", "S", "id"); }) << text;
    // A new stream, a stream emptied by Clear and an empty line list must all store a 0-byte blob.
    QTest::newRow("UpdateBlob, new stream") << Op([none](auto& f, auto& q) {
        f.UpdateBlob(q, 1, "T", "B", TMemoryStream());
        return none;
    }) << blob;
    QTest::newRow("UpdateBlob, emptied stream") << Op([none](auto& f, auto& q) {
        TMemoryStream s;
        s.Write("abc", 3);
        s.Clear();
        f.UpdateBlob(q, 1, "T", "B", s);
        return none;
    }) << blob;
    QTest::newRow("UpdateBlobRTF, no lines") << Op([none](auto& f, auto& q) {
        f.UpdateBlobRTF(q, 1, "T", "B", TStringList());
        return none;
    }) << blob;
}

void TestDatabase::emptyValuesAreNotNull()
{
    QFETCH(Op, op);
    QFETCH(QString, check);
    const QVariant result = op(*fib_, *q_);
    // Operations that return nothing give an invalid QVariant; any other result must be true.
    QVERIFY(!result.isValid() || result.toBool());
    QCOMPARE(scalar(check).AsString(), QStringLiteral("0"));
}

// A refused name is an error of the cycle: what a read left in progress is rolled back
// first, and an error that reaches the caller names the identifier.
void TestDatabase::refusedNameFollowsTheCycle()
{
    // The read leaves tr_ in progress, and the refused column then rolls that back before
    // returning false, as a failing statement would.
    QCOMPARE(fib_->GetInteger(*q_, 1, "T", "N"), 0);
    QVERIFY(tr_->Active());
    QVERIFY(!fib_->UpdateInt(*q_, 1, "T", "N = 5, K", 1));
    QVERIFY(!tr_->Active());

    QCOMPARE(fib_->GetInteger(*q_, 1, "T", "N"), 0);
    try {
        // "T;" is refused as a name; the error reaches the caller and its message contains the
        // refused text.
        fib_->GetStrOnID(*q_, 1, "S", "T;");
        QFAIL("no error");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("T;")), qPrintable(e.message()));
    }
    // The refused name ran nothing, and the read in progress before it was still rolled back.
    QVERIFY(!tr_->Active());
    QCOMPARE(scalar("select N from T where id = 1").AsInteger(), 0);
}

// Lines go into a text blob in the blob's own character set, on a UTF8 and on a WIN1250
// connection alike.
void TestDatabase::linesIntoATextBlob_data()
{
    QTest::addColumn<QString>("charSet");
    QTest::newRow("UTF8") << "UTF8";
    QTest::newRow("WIN1250") << "WIN1250";
}

void TestDatabase::linesIntoATextBlob()
{
    QFETCH(QString, charSet);
    std::unique_ptr<TpFIBDatabase> other;
    // UTF8 uses db_ itself; WIN1250 opens a second connection to the same file with that character
    // set.
    TpFIBDatabase* db = db_.get();
    if (charSet != db_->CharSet) {
        other = fixture_->database(QStringLiteral("helper.fdb"));
        other->CharSet = charSet;
        other->Open();
        db = other.get();
    }
    TpFIBTransaction tr(db);
    TpFIBQuery q;
    q.SetTransaction(&tr);
    TStringList lines;
    lines.Add(QStringLiteral("{\\rtf1 Zażółć}"));
    lines.Add(QStringLiteral("gęślą jaźń"));
    fib_->UpdateBlobRTF(q, 1, "CONV", "TX", lines);
    // admin_ on db_ reads the committed blob, so the text written through either connection must
    // come back the same.
    QCOMPARE(scalar("select cast(TX as varchar(100)) from CONV where id = 1").AsString(),
        QStringLiteral("{\\rtf1 Zażółć}\r\ngęślą jaźń\r\n"));

    // A failure rolls back, as for UpdateBlob's other failures.
    fib_->UpdateBlobRTF(q, 1, "CONV", "NOPE", lines);
    QVERIFY(!tr.Active());
}

// A database whose text is in WIN1250, used through a WIN1250 connection: Polish text goes
// in and out unchanged, and other clients read it as written.
void TestDatabase::win1250Connection()
{
    // Both the connection and the default character set of this database are WIN1250.
    std::unique_ptr<TpFIBDatabase> db
        = fixture_->createDatabase(QStringLiteral("win1250.fdb"), QStringLiteral("WIN1250"));
    TpFIBTransaction tr(db.get());
    TpFIBQuery q;
    q.SetTransaction(&tr);
    TmyFibDataBase fib;
    fib.CommandSQL(q, QStringLiteral("create table P (id integer, S varchar(40))"));
    const QString text = QStringLiteral("Łódź, zażółć gęślą jaźń");
    QVERIFY(fib.InsertStringAndInteger(q, 1, text, "P", "S", "id"));
    QCOMPARE(fib.GetString(q, 1, "P", "S"), text);
    QCOMPARE(fib.FindID(q, text, "P", "S"), 1);
    // "€" and the Polish letters exist in WIN1250, so they go in and out unchanged.
    QVERIFY(fib.UpdateString(q, 1, QStringLiteral("€ ąę"), "P", "S"));
    QCOMPARE(fib.GetStrOnID(q, 1, "S", "P"), QStringLiteral("€ ąę"));
    // A character that WIN1250 does not have is refused, not stored changed.
    QVERIFY(!fib.UpdateString(q, 1, QStringLiteral("日本"), "P", "S"));
    // isql-fb talks UTF8, so the engine converts the WIN1250 text for it.
    const QString out = fixture_->isql(*db, QStringLiteral("set list on;\nselect S from P;\n"));
    QVERIFY2(out.contains(QStringLiteral("€ ąę")), qPrintable(out));
}

// After the server stops and starts again, Connected() says the connection is lost, and the
// next operation makes it again by itself.
void TestDatabase::serverRestart()
{
    if (!fixture_->canRestartServer())
        QSKIP("needs the private server of scripts/with-firebird-server");
    // A transaction left in progress across the restart must not keep the next operation from
    // connecting again.
    QCOMPARE(fib_->GetInteger(*q_, 1, "T", "N"), 0); // leaves its transaction in progress
    QVERIFY(db_->Connected());
    const QString problem = fixture_->restartServer();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(!db_->Connected());
    QCOMPARE(fib_->GetInteger(*q_, 2, "T", "N"), 1);
    QVERIFY(db_->Connected());
    QVERIFY(fib_->UpdateInt(*q_, 1, "T", "N", 7));
    QCOMPARE(scalar("select N from T where id = 1").AsInteger(), 7);
}

// While the server is away every operation fails with its failure result and the database
// stays opened; the first operation after the server is back succeeds on the same components,
// however many failed meanwhile, and so do the other transactions and data sets that used the
// lost connection.
void TestDatabase::serverOutage()
{
    if (!fixture_->canStopServer())
        QSKIP("needs the private server of scripts/with-firebird-server");
    QCOMPARE(fib_->GetInteger(*q_, 1, "T", "N"), 0); // leaves its transaction and result open
    QCOMPARE(scalar("select count(*) from T").AsInteger(), 5);
    // A second transaction and a data set with an open result, both on the connection about to be
    // lost.
    TpFIBTransaction viewer(db_.get());
    TpFIBDataSet ds;
    ds.SetTransaction(&viewer);
    fib_->SelectSQL(ds, QStringLiteral("select id from T order by id"));
    QVERIFY(ds.Active());

    const QString stopped = fixture_->stopServer();
    // A failed check below must not leave the server down for the tests after this one.
    const auto restart = qScopeGuard([this] { fixture_->startServer(); });
    QVERIFY2(stopped.isEmpty(), qPrintable(stopped));
    QVERIFY(!db_->Connected());
    QStringList messages;
    const ScopedMessageHandler recorder([&](const QString& m) { messages << m; });
    // Three rounds show that repeated failures change nothing: the database stays opened, both
    // transactions stay ended, and each round adds exactly one shown message.
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(fib_->GetInteger(*q_, 2, "T", "N"), -1);
        QVERIFY(!fib_->UpdateInt(*q_, 1, "T", "N", 7));
        QCOMPARE(fib_->AllRecordInTable(*q_, "T"), -1);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, fib_->GetMaxId(*q_, "T"));
        fib_->SelectSQL(ds, QStringLiteral("select id from T order by id"));
        QCOMPARE(messages.size(), round + 1);
        QVERIFY(!tr_->Active());
        QVERIFY(!viewer.Active());
        QVERIFY(db_->Opened());
        QVERIFY(!db_->Connected());
    }
    // While the server is away, restoring the connection and any read through admin_ raise
    // EDatabaseError.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, db_->RestoreLostConnection());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, scalar("select count(*) from T"));

    const QString started = fixture_->startServer();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    // The first operation after the start reconnects by itself on the same database, query and
    // transaction.
    QCOMPARE(fib_->GetInteger(*q_, 2, "T", "N"), 1);
    QVERIFY(db_->Connected());
    QVERIFY(fib_->UpdateInt(*q_, 1, "T", "N", 7));
    QCOMPARE(scalar("select N from T where id = 1").AsInteger(), 7);
    fib_->SelectSQL(ds, QStringLiteral("select id from T order by id"));
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecordCount(), 5);
    // No message was added after the server came back: still the three from the rounds.
    QCOMPARE(messages.size(), 3);
}

void TestDatabase::selectErrors_data()
{
    // The same checks run once with the query and once with a data set.
    QTest::addColumn<bool>("dataSet");
    QTest::newRow("query") << false;
    QTest::newRow("data set") << true;
}

void TestDatabase::selectErrors()
{
    QFETCH(bool, dataSet);
    TpFIBDataSet ds;
    ds.SetTransaction(tr_.get());
    auto select = [&](const QString& sql) {
        if (dataSet)
            fib_->SelectSQL(ds, sql);
        else
            fib_->SelectSQL(*q_, sql);
    };
    QStringList messages;
    const ScopedMessageHandler recorder([&](const QString& m) { messages << m; });
    // The last-error texts are static, shared by all helpers, so they are cleared before the
    // checks.
    TmyFibDataBase::ClearUnitTexts();

    select(QStringLiteral("select S from T where id = 3"));
    QVERIFY(messages.isEmpty());
    QCOMPARE(dataSet ? ds.Fields(0).AsString() : q_->Fields(0).AsString(), QStringLiteral("trzy"));

    select(QStringLiteral("select * from NOPE"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).contains(QStringLiteral("Table unknown")), qPrintable(messages.at(0)));
    // The failing statement is kept with a trailing newline, and the last message equals the one
    // shown.
    QCOMPARE(TmyFibDataBase::LastErrorSQL(), QStringLiteral("select * from NOPE\n"));
    QCOMPARE(TmyFibDataBase::LastErrorMessage(), messages.at(0));
    QVERIFY(!tr_->Active());

    // An error while the first row is read is reported the same way.
    select(QStringLiteral("select 1/0 from rdb$database"));
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages.at(1).contains(QStringLiteral("divide by zero")), qPrintable(messages.at(1)));
    QCOMPARE(TmyFibDataBase::LastErrorSQL(), QStringLiteral("select 1/0 from rdb$database\n"));
    select(QStringLiteral("select * from NOPE"));
    QCOMPARE(messages.size(), 3);

    // With Hide_error set, a failure shows nothing and leaves the last-error texts as they were.
    fib_->Hide_error = true;
    select(QStringLiteral("select NOPE from T"));
    QCOMPARE(messages.size(), 3);
    QCOMPARE(TmyFibDataBase::LastErrorSQL(), QStringLiteral("select * from NOPE\n"));
    QVERIFY(tr_->Active()); // left as the failure left it, for the next cycle to roll back
    // The next operation rolls back the failed cycle and reads normally.
    QCOMPARE(fib_->GetString(*q_, 1, "T", "S"), QStringLiteral("jeden"));

    TmyFibDataBase::ClearUnitTexts();
    QVERIFY(TmyFibDataBase::LastErrorSQL().isEmpty());
    QVERIFY(TmyFibDataBase::LastErrorMessage().isEmpty());
}

void TestDatabase::locateTable()
{
    TpFIBDataSet ds;
    ds.SetTransaction(tr_.get());
    fib_->SelectSQL(ds, QStringLiteral("select id, S from T order by id"));
    QCOMPARE(ds.RecordCount(), 5);
    // LocateTable moves to the row whose id matches and returns true.
    QVERIFY(fib_->LocateTable(ds, 3));
    QCOMPARE(ds.FieldByName(QStringLiteral("s")).AsString(), QStringLiteral("trzy"));
    // On a miss it returns false and stays on the row it was on, here row 3.
    QVERIFY(!fib_->LocateTable(ds, 999));
    QCOMPARE(ds.Fields(1).AsString(), QStringLiteral("trzy"));
    QVERIFY(!ds.ControlsDisabled());

    ds.Close();
    // On a closed data set it raises, and still leaves the controls enabled, as after a normal
    // search.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, fib_->LocateTable(ds, 3));
    QVERIFY(!ds.ControlsDisabled());
}

void TestDatabase::defaultsDataSet()
{
    TpFIBDataSet ds;
    ds.SetTransaction(tr_.get());
    ds.DefaultFormats.NumericEditFormat = QStringLiteral("0.0");
    // The display formats are set, while the NumericEditFormat given before the call is kept.
    fib_->DefaultsDataSet(ds);
    QCOMPARE(ds.DefaultFormats.DateTimeDisplayFormat, QStringLiteral("yyyy-mm-dd  hh:mm:ss"));
    QCOMPARE(ds.DefaultFormats.DisplayFormatDate, QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(ds.DefaultFormats.DisplayFormatTime, QStringLiteral("hh:mm:ss"));
    QCOMPARE(ds.DefaultFormats.NumericDisplayFormat, QStringLiteral("#,##0.00"));
    QCOMPARE(ds.DefaultFormats.NumericEditFormat, QStringLiteral("0.0"));
    QCOMPARE(ds.SQLScreenCursor, -17);

    const QLocale previous;
    // With a Polish default locale, "ą" sorts before "b", as Polish collation orders them and
    // unlike their code points.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QVERIFY(ds.OnCompareFieldValues);
    QVERIFY(ds.CompareFieldValues(QStringLiteral("ą"), QStringLiteral("b")) < 0);
    QVERIFY(ds.CompareFieldValues(QStringLiteral("b"), QStringLiteral("ą")) > 0);
    QCOMPARE(ds.CompareFieldValues(QStringLiteral("ż"), QStringLiteral("ż")), 0);
    QLocale::setDefault(previous);

    QList<TCursor> shown;
    setScreenCursorHandler([&](TCursor c) { shown << c; });
    fib_->SelectSQL(ds, QStringLiteral("select id from T"));
    setScreenCursorHandler({});
    QVERIFY(ds.Active());
    // The SQL-wait cursor is shown while the select runs and the default cursor after it.
    QCOMPARE(shown, (QList<TCursor> { crSQLWait, crDefault }));
}

void TestDatabase::filterColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rcount");
    QTest::addColumn<QColor>("colour");
    // Empty text stays white whatever the count; with text, 0 rows gives the red tint and any
    // other count, negative included, the green one.
    QTest::newRow("empty text, rows found") << "" << 5 << QColor(255, 255, 255);
    QTest::newRow("empty text, nothing found") << "" << 0 << QColor(255, 255, 255);
    QTest::newRow("rows found") << "abc" << 3 << QColor(164, 255, 164);
    QTest::newRow("negative count") << "abc" << -1 << QColor(164, 255, 164);
    QTest::newRow("nothing found") << "abc" << 0 << QColor(255, 164, 164);
}

void TestDatabase::filterColour()
{
    QFETCH(QString, text);
    QFETCH(int, rcount);
    QFETCH(QColor, colour);
    QLineEdit ed;
    ed.setText(text);
    fib_->FiltrEditColor(rcount, ed);
    QCOMPARE(ed.palette().color(QPalette::Base), colour);
}

void TestDatabase::transactionsOfOneDatabaseAreIndependent()
{
    // A read left in progress on one transaction does not stand in the way of another.
    QCOMPARE(fib_->GetInteger(*q_, 1, "T", "N"), 0);
    TpFIBTransaction writer(db_.get());
    TpFIBQuery w;
    w.SetTransaction(&writer);
    // The writer's update commits even though tr_ has a read in progress on the same row.
    QVERIFY(fib_->UpdateInt(w, 1, "T", "N", 8));
    QVERIFY(tr_->Active());
    QVERIFY(q_->Open());
    // The open result still shows the value it read, 0, not the committed 8.
    QCOMPARE(q_->Fields(1).AsInteger(), 0);
    tr_->Commit();
    QVERIFY(!q_->Open());
    // Committing closed the result, and with no transaction left a second Commit raises.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, tr_->Commit());
    QCOMPARE(fib_->GetInteger(*q_, 1, "T", "N"), 8);
}

void TestDatabase::creatingAndOpeningFail()
{
    std::unique_ptr<TpFIBDatabase> existing = fixture_->database(QStringLiteral("helper.fdb"));
    // Creating over the existing helper.fdb raises, and opening a file that does not exist raises
    // and leaves the database disconnected.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, existing->CreateDatabase());
    std::unique_ptr<TpFIBDatabase> missing = fixture_->database(QStringLiteral("missing.fdb"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, missing->Open());
    QVERIFY(!missing->Connected());

    // Without a connected database every operation gives its failure result.
    TpFIBTransaction orphan(missing.get());
    TpFIBQuery q;
    q.SetTransaction(&orphan);
    QCOMPARE(fib_->GetInteger(q, 1, "T", "N"), -1);
    QVERIFY(!fib_->UpdateInt(q, 1, "T", "N", 1));
    TpFIBQuery unassigned;
    // A query with no transaction at all also gives the failure result instead of raising.
    QCOMPARE(fib_->AllRecordInTable(unassigned, "T"), -1);
}

// A server whose port takes connections but never answers (a hung server) ends the attempt
// with an error instead of holding it up.
void TestDatabase::silentServerIsGivenUp()
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    const auto closeListener = qScopeGuard([listener] { close(listener); });
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system pick a free port, which getsockname then reads back for the
    // connection string.
    QVERIFY(bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
    // The system accepts the connection into the backlog, but nothing ever reads from it or
    // answers.
    QVERIFY(listen(listener, 1) == 0);
    QVERIFY(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const QString connection = QStringLiteral("127.0.0.1/%1:/nowhere.fdb").arg(ntohs(address.sin_port));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
        firebird::probeAttachment(
            connection, QStringLiteral("SYSDBA"), QStringLiteral("x"), QStringLiteral("UTF8"), 1));
}

// Values bound straight into the client's buffers read back through Qt as they were given;
// a value the column cannot hold is an error, and what was not committed is never seen.
void TestDatabase::directTransactionWritesEveryType()
{
    exec({ QStringLiteral("create table DIRECT (ID integer, SM smallint, BI bigint, F float, DP double precision, "
                          "DT date, TS timestamp, V varchar(5) character set utf8, "
                          "TX blob sub_type text character set utf8, BO boolean)") });
    // One parameter per column, in the table's column order.
    const QString insert = QStringLiteral("insert into DIRECT values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // 70000 characters of "ż", two bytes each in UTF-8, so the blob holds 140000 bytes.
    const QString longText(70000, QChar(0x17C)); // ż
    {
        // Rolls back if a check inside the block raises before the commits.
        RollbackOnExit guard(*tr_);
        tr_->StartTransaction();
        firebird::DirectTransaction direct(tr_->connection());
        firebird::DirectTransaction::Statement& statement = direct.prepare(insert);
        // Row 1 holds edge values: SMALLINT's minimum, a bigint that a double cannot hold exactly,
        // a date from 1858 and a timestamp with milliseconds.
        statement.execute(std::array { QVariant(1), QVariant(-32768), QVariant(qlonglong { -9007199254740993 }),
            QVariant(0.1f), QVariant(1e300), QVariant(QDate(1858, 11, 16)),
            QVariant(QDateTime(QDate(2026, 3, 29), QTime(2, 30, 15, 123))), QVariant(QStringLiteral("Łódź!")),
            QVariant(longText), QVariant(true) });
        // Row 2 is all null, whether the QVariant is typed, untyped, an invalid date or date-time,
        // or a null QString.
        statement.execute(std::array { QVariant(2), QVariant(QMetaType::fromType<int>()), QVariant(),
            QVariant(QMetaType::fromType<double>()), QVariant(), QVariant(QDate()), QVariant(QDateTime()),
            QVariant(QString()), QVariant(QString()), QVariant() });
        // Row 3 stores empty strings as '' while an invalid QDateTime still gives null.
        statement.execute(
            std::array { QVariant(3), QVariant(0), QVariant(0), QVariant(0), QVariant(0), QVariant(QDate(2000, 1, 1)),
                QVariant(QDateTime()), QVariant(QStringLiteral("")), QVariant(QStringLiteral("")), QVariant(false) });
        // 32768 exceeds SMALLINT, six characters exceed varchar(5), and one value is too few for
        // ten parameters: each raises and stores nothing.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
            statement.execute(std::array { QVariant(4), QVariant(32768), QVariant(0), QVariant(0), QVariant(0),
                QVariant(), QVariant(), QVariant(), QVariant(), QVariant() }));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
            statement.execute(std::array { QVariant(5), QVariant(0), QVariant(0), QVariant(0), QVariant(0), QVariant(),
                QVariant(), QVariant(QStringLiteral("żżżżżż")), QVariant(), QVariant() }));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, statement.execute(std::array { QVariant(6) }));
        // The direct transaction's work is committed before tr_ itself is committed.
        direct.commit();
        tr_->Commit();
    }
    const auto at = [this](const QString& column, int id) {
        return scalar(QStringLiteral("select %1 from DIRECT where ID = %2").arg(column).arg(id));
    };
    QCOMPARE(scalar("select count(*) from DIRECT").AsInteger(), 3);
    QCOMPARE(at("SM", 1).AsInteger(), -32768);
    QCOMPARE(at("cast(BI as varchar(30))", 1).AsString(), QStringLiteral("-9007199254740993"));
    QCOMPARE(at("F", 1).AsFloat(), double { 0.1f });
    QCOMPARE(at("DP", 1).AsFloat(), 1e300);
    QCOMPARE(at("cast(DT as varchar(30))", 1).AsString(), QStringLiteral("1858-11-16"));
    // The timestamp's 123 milliseconds come back as .1230.
    QCOMPARE(at("cast(TS as varchar(30))", 1).AsString(), QStringLiteral("2026-03-29 02:30:15.1230"));
    QCOMPARE(at("V", 1).AsString(), QStringLiteral("Łódź!"));
    QCOMPARE(at("char_length(TX)", 1).AsInteger(), 70000);
    QCOMPARE(at("octet_length(TX)", 1).AsInteger(), 140000);
    // Reading from position 69999 for 2 returns the last two characters, so the blob's end arrived
    // intact.
    QCOMPARE(at("substring(TX from 69999 for 2)", 1).AsString(), longText.right(2));
    QCOMPARE(at("cast(BO as varchar(5))", 1).AsString(), QStringLiteral("TRUE"));
    for (const char* column : { "SM", "BI", "F", "DP", "DT", "TS", "V", "TX", "BO" })
        QVERIFY2(at(QLatin1String(column), 2).IsNull(), column);
    // Row 3's text columns are empty, not null, while its timestamp is null.
    QCOMPARE(at("iif(V = '' and TX = '' and TS is null, 1, 0)", 3).AsInteger(), 1);

    // Rolled back with the transaction when not committed.
    {
        RollbackOnExit guard(*tr_);
        tr_->StartTransaction();
        firebird::DirectTransaction direct(tr_->connection());
        // Never committed, so the guard's rollback removes the row and the count stays 3.
        direct.prepare(insert).execute(std::array { QVariant(7), QVariant(), QVariant(), QVariant(), QVariant(),
            QVariant(), QVariant(), QVariant(), QVariant(), QVariant() });
    }
    QCOMPARE(scalar("select count(*) from DIRECT").AsInteger(), 3);
    exec({ QStringLiteral("drop table DIRECT") });
}

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
