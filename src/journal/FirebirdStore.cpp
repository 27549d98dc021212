/*
 * Keeps the journal's runs in a Firebird database through one attachment and one transaction
 * object, both kept from the first successful attach. Every operation goes through write(), which
 * retries conflicts with other processes, or read(), and each runs its work in a Session over that
 * transaction. Statements are built from columns::all(), so inserts, selects and row reads keep
 * the same column order. Totals, period trends, groups and losses sum the per-day DAY_FIGURES rows
 * unless the filter searches texts; then they sum RUNS. saveEach prepares runs on a worker thread
 * and inserts them through a direct transaction that rebuilds each touched day's sums once at its
 * end.
 */
#include "journal/FirebirdStore.h"

#include "journal/Columns.h"
#include "journal/DayFigures.h"
#include "journal/Description.h"
#include "journal/Engine.h"
#include "journal/RollUps.h"
#include "journal/Schema.h"
#include "journal/Session.h"
#include "platform/ThreadName.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DirectTransaction.h"
#include "platform/db/Statement.h"
#include "util/Tmysystem.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>
#include <tuple>

namespace journal {

namespace {

// Raised when a run's results are not complete enough to be stored.
const QString incomplete = QStringLiteral(
    "Brak kompletnych wyników do zapisu w dzienniku: uzupełnij dane wejściowe (ilość awarii co najmniej 1).");

// A filter as a WHERE clause with its values.
struct Where {
    // SQL conditions, joined with AND; params holds their '?' values in the order the marks
    // appear.
    QStringList parts;
    QVariantList params;

    QString sql() const
    {
        // Empty with no condition; otherwise it carries its leading space, so callers append it
        // straight after the table name.
        return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    }
    void add(const QString& part, const QVariantList& values = {})
    {
        // A condition and its values are always added together, keeping the '?' marks and params
        // aligned.
        parts << part;
        params << values;
    }
};

// `byDate` for a table of days, which has no start key.
Where whereOf(const Filter& f, bool byDate = false)
{
    Where w;
    // Runs are filtered from the first start key of `from`, and tables of days by date.
    if (f.from.isValid()) {
        if (byDate)
            w.add(QStringLiteral("RUN_DATE >= ?"), { f.from });
        else
            w.add(QStringLiteral("START_KEY >= ?"), { columns::startKeyOfDay(f.from) });
    }
    if (f.to.isValid()) {
        if (byDate)
            w.add(QStringLiteral("RUN_DATE <= ?"), { f.to });
        else
            w.add(QStringLiteral("START_KEY < ?"), { columns::startKeyOfDay(f.to.addDays(1)) });
    }
    if (!f.line.isEmpty())
        w.add(QStringLiteral("LINE_NAME = ?"), { f.line });
    if (!f.shift.isEmpty())
        w.add(QStringLiteral("SHIFT_NAME = ?"), { f.shift });
    if (!f.text.isEmpty()) {
        // As long a text as a search may hold, whatever the width of the order's column.
        const QString search = QStringLiteral("CAST(? AS VARCHAR(8191) CHARACTER SET UTF8)");
        // The search text is bound twice, once for each CONTAINING.
        w.add(QStringLiteral("(ORDER_NAME CONTAINING %1 OR NOTE CONTAINING %1)").arg(search), { f.text, f.text });
    }
    return w;
}

// The RUNS column each sort key reads; positionOf must give a key of that column's value and type.
QString columnOf(SortColumn c)
{
    switch (c) {
    case SortColumn::Start:
        return QStringLiteral("START_KEY");
    case SortColumn::Shift:
        return QStringLiteral("SHIFT_NAME");
    case SortColumn::Line:
        return QStringLiteral("LINE_NAME");
    case SortColumn::Order:
        return QStringLiteral("ORDER_NAME");
    case SortColumn::Oee:
        return QStringLiteral("OEE_PERCENT");
    case SortColumn::Availability:
        return QStringLiteral("AVAILABILITY_PERCENT");
    case SortColumn::Utilisation:
        return QStringLiteral("UTILISATION_PERCENT");
    case SortColumn::Quality:
        return QStringLiteral("QUALITY_PERCENT");
    case SortColumn::OrderedMinutes:
        return QStringLiteral("ORDERED_MINUTES");
    case SortColumn::WorkingMinutes:
        return QStringLiteral("WORKING_MINUTES");
    case SortColumn::Quantity:
        return QStringLiteral("QUANTITY");
    case SortColumn::Rejects:
        return QStringLiteral("REJECTS");
    }
    // Reached only for a value outside the enum, which then sorts by start.
    return QStringLiteral("START_KEY");
}

// "ID, <every column> FROM RUNS".
QString runsColumns()
{
    // Built once on first use and shared by every select of whole runs.
    static const QString text = QStringLiteral("ID, ") + columns::names() + QStringLiteral(" FROM RUNS");
    return text;
}

QString selectRuns()
{
    return QStringLiteral("SELECT ") + runsColumns();
}

// Field 0 is ID; fields from 1 on are read in columns::all() order, the order runsColumns selects
// them in. `value` maps an index to a field, so this serves both Qt SQL rows and rows fetched
// directly.
template <class Value> StoredRun rowOf(Value value)
{
    StoredRun out;
    out.id = value(0).toLongLong();
    int i = 1;
    for (const columns::Column& c : columns::all())
        c.read(out.run, value(i++));
    return out;
}

StoredRun rowOf(const QSqlQuery& q)
{
    return rowOf([&q](int i) { return q.value(i); });
}

// With `withId` the row keeps a given ID, as when a removed run is restored. RETURNING ID gives
// back the ID the row got either way.
QString insertText(bool withId)
{
    // One '?' per column, plus one for the ID: with n columns, n or n+1 marks.
    const auto n = static_cast<qsizetype>(columns::all().size()) + (withId ? 1 : 0);
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO RUNS (%1%2) VALUES (%3) RETURNING ID")
        .arg(withId ? QStringLiteral("ID, ") : QString(), columns::names(), marks.join(QStringLiteral(", ")));
}

QVariantList valuesOf(const runs::Run& run)
{
    QVariantList values;
    for (const columns::Column& c : columns::all())
        values << c.value(run);
    return values;
}

std::int64_t insert(Session& s, const runs::Run& run, std::optional<std::int64_t> id = std::nullopt)
{
    QVariantList values = valuesOf(run);
    // The ID goes first, matching the "ID, " that insertText puts before the column names.
    if (id)
        values.prepend(QVariant::fromValue<qlonglong>(*id));
    const std::unique_ptr<QSqlQuery> q = s.exec(insertText(id.has_value()), values);
    // An insert that returns no row is raised as a database error.
    if (!nextRow(*q))
        throw platform::EDatabaseError(QStringLiteral("Baza danych nie podała numeru zapisanego przebiegu"));
    return q->value(0).toLongLong();
}

// The run as it is stored: checked, with when and by whom it was saved.
runs::Run prepared(const runs::Run& run)
{
    // Only runs whose results are complete may be stored.
    if (!run.results.complete())
        throw Error(incomplete);
    // The stored results must equal a fresh computation of the inputs, so the stored figures
    // always agree with the stored inputs.
    if (run.results != runs::compute(run.inputs))
        throw Error(QStringLiteral("Wyniki przebiegu nie odpowiadają jego danym wejściowym; przelicz dane i zapisz "
                                   "ponownie."));
    // A copy of the run: the save time and the saver are filled only when missing, so a run that
    // already has them keeps them.
    runs::Run out = run;
    if (!out.description.savedAt.isValid())
        out.description.savedAt = QDateTime::currentDateTimeUtc();
    if (out.description.savedBy.isEmpty())
        out.description.savedBy = Tmysystem::GetNetUser();
    // The description is checked last, after savedBy may have been filled from the system's user.
    checkDescription(out.description);
    return out;
}

constexpr int largestPageSize = 16384;

// The one INSERT of a whole run: its parameters take their columns' types, which the
// bulk save's values are converted to as they are bound.
QString insertOfRuns()
{
    // No ID and no RETURNING: the bulk save does not read back the IDs of its rows.
    QStringList marks;
    for (std::size_t i = 0; i < columns::all().size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO RUNS (%1) VALUES (%2)").arg(columns::names(), marks.join(QStringLiteral(", ")));
}

// The runs of a bulk save made ready for the insert on a thread of their own: each read,
// checked and computed by `next`, then given its lost seconds and converted to the
// columns' values. The engine's work on the saving thread and theirs overlap on two cores.
// `next` is called on that thread only, one call at a time; what it throws is thrown again
// by take().
class PreparedRuns {
public:
    using Row = std::vector<QVariant>; // the values of the columns, in table order

    // The worker thread starts here. `next` is captured by reference, so it must outlive this
    // object, as it does in saveEach.
    explicit PreparedRuns(const std::function<bool(runs::Run&)>& next)
        : thread_([this, &next](std::stop_token stop) {
            platform::nameThisThread("bulk save");
            produce(stop, next);
        })
    {
    }
    ~PreparedRuns()
    {
        // Stopping before the join wakes a producer that waits for room in ready_, so leaving
        // saveEach early does not hang.
        thread_.request_stop();
        thread_.join();
    }
    PreparedRuns(const PreparedRuns&) = delete;
    PreparedRuns& operator=(const PreparedRuns&) = delete;

    // The next rows into `batch`; false when there are no more.
    bool take(std::vector<Row>& batch)
    {
        std::unique_lock lock(mutex_);
        // Waits until a batch is ready or the producer has finished.
        changed_.wait(lock, [this] { return !ready_.empty() || done_; });
        // The producer's error is raised only once every ready batch has been taken; with no
        // error, an empty queue after the end means no more runs.
        if (ready_.empty()) {
            if (error_)
                std::rethrow_exception(error_);
            return false;
        }
        batch = std::move(ready_.front());
        ready_.pop_front();
        // Wakes the producer, which may be waiting for ready_ to drop below batchesAhead.
        changed_.notify_all();
        return true;
    }

private:
    static constexpr std::size_t batchSize = 256;
    // At most 4 batches (1024 rows) wait to be taken; beyond that the producer blocks, which
    // bounds memory.
    static constexpr std::size_t batchesAhead = 4;

    void produce(std::stop_token stop, const std::function<bool(runs::Run&)>& next)
    {
        const std::span<const columns::Column> all = columns::all();
        std::vector<Row> batch;
        try {
            runs::Run run;
            bool more = true;
            while (more && !stop.stop_requested()) {
                // The same Run object is passed to every call of next.
                more = next(run);
                if (more) {
                    // A run that fails its checks throws here and ends production through the
                    // catch below.
                    const runs::Run stored = prepared(run);
                    Row row;
                    row.reserve(all.size());
                    for (const columns::Column& c : all)
                        row.push_back(c.value(stored));
                    batch.push_back(std::move(row));
                }
                // A batch is handed over when full, or as the last partial one: 600 runs make
                // batches of 256, 256 and 88.
                if (batch.size() == batchSize || (!more && !batch.empty())) {
                    std::unique_lock lock(mutex_);
                    // Returns at once if a stop is requested while waiting for room.
                    if (!changed_.wait(lock, stop, [this] { return ready_.size() < batchesAhead; }))
                        return;
                    ready_.push_back(std::move(batch));
                    batch.clear();
                    changed_.notify_all();
                }
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            // The exception is kept so that take() throws it on the saving thread.
            error_ = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        // done_ is set after success and after an error alike, and take() is woken to see it.
        done_ = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::vector<Row>> ready_;
    bool done_ = false;
    std::exception_ptr error_;
    std::jthread thread_; // last: it starts with the members above in place
};

// The roll-up of the sums read from `first` on: MIN(RUN_DATE), then the rollUpFigures.
RollUp rollUpOf(const QSqlQuery& q, int first)
{
    // Reads eight fields from `first`: MIN(RUN_DATE), then the seven rollUpFigures in their order.
    RollUp r;
    r.firstDate = q.value(first).toDate();
    r.runs = q.value(first + 1).toLongLong();
    r.orderedSeconds = q.value(first + 2).toLongLong();
    r.operatingSeconds = q.value(first + 3).toLongLong();
    r.availableSeconds = q.value(first + 4).toLongLong();
    r.workingSeconds = q.value(first + 5).toLongLong();
    r.produced = q.value(first + 6).toLongLong();
    r.rejects = q.value(first + 7).toLongLong();
    // The percentages are formed from the summed seconds and pieces; they are never summed
    // themselves.
    formPercentages(r);
    return r;
}

QString groupExpression(Grouping g)
{
    switch (g) {
    case Grouping::Line:
        return QStringLiteral("LINE_NAME");
    case Grouping::Shift:
        return QStringLiteral("SHIFT_NAME");
    case Grouping::Day:
        return QStringLiteral("RUN_DATE");
    case Grouping::Week: // the Monday of the run's week (WEEKDAY: 0 is Sunday)
        // A Wednesday has WEEKDAY 3, so (3 + 6) mod 7 = 2 days back to Monday; a Sunday has (0 +
        // 6) mod 7 = 6.
        return QStringLiteral("RUN_DATE - MOD(EXTRACT(WEEKDAY FROM RUN_DATE) + 6, 7)");
    case Grouping::Month:
        // A 17th gives 17 - 17 + 1, the first day of its month.
        return QStringLiteral("RUN_DATE - EXTRACT(DAY FROM RUN_DATE) + 1");
    case Grouping::None:
        break;
    }
    return QString();
}

QString groupName(Grouping g, const QVariant& key)
{
    switch (g) {
    case Grouping::Line:
    case Grouping::Shift:
        return key.toString();
    case Grouping::Day:
        return key.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case Grouping::Week: {
        int year = 0;
        // Takes the ISO week with its own year, since a late-December day can fall in week 1 of
        // the next year. Both are zero-padded, so week 5 reads "W05".
        const int week = key.toDate().weekNumber(&year);
        return QStringLiteral("%1-W%2").arg(year, 4, 10, QChar(u'0')).arg(week, 2, 10, QChar(u'0'));
    }
    case Grouping::Month:
        return key.toDate().toString(QStringLiteral("yyyy-MM"));
    case Grouping::None:
        break;
    }
    return QString();
}

// Conflicts with another process's transaction on the same rows, worth trying again: also
// the day's sums that another save made at the same time for the same day, line and shift.
bool isConflict(const QString& message)
{
    // The engine's message text is matched. DAY_FIGURES_KEY shows up when two saves insert the
    // same day's sums at once.
    return message.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive)
        || message.contains(QStringLiteral("update conflicts"), Qt::CaseInsensitive)
        || message.contains(QStringLiteral("lock conflict"), Qt::CaseInsensitive)
        || message.contains(QStringLiteral("DAY_FIGURES_KEY"));
}

// The trend and the losses sum the day sums, unless the filter searches the texts, which
// only the runs hold.
struct Source {
    QString table;
    bool ofRuns;
    Where where;

    // A text search switches to RUNS, which has start keys, so whereOf then filters by START_KEY;
    // DAY_FIGURES is filtered by RUN_DATE. `where` is declared after `ofRuns` and so is
    // initialised after it, which it needs.
    explicit Source(const Filter& f)
        : table(f.text.isEmpty() ? QStringLiteral("DAY_FIGURES") : QStringLiteral("RUNS"))
        , ofRuns(!f.text.isEmpty())
        , where(whereOf(f, !ofRuns))
    {
    }
    QString from() const { return QStringLiteral(" FROM ") + table + where.sql(); }
};

// The sums a trend point reads with rollUpOf, after MIN(RUN_DATE).
const QStringList rollUpFigures { QStringLiteral("RUN_COUNT"), QStringLiteral("ORDERED_SECONDS"),
    QStringLiteral("OPERATING_SECONDS"), QStringLiteral("AVAILABLE_SECONDS"), QStringLiteral("UTILISED_SECONDS"),
    QStringLiteral("QUANTITY"), QStringLiteral("REJECTS") };

// The last day of the period that begins on `first`.
QDate lastDayOf(Grouping g, const QDate& first)
{
    // A week ends six days after its Monday. A month ends the day before the next month's first:
    // from the first of February, the 28th or the 29th.
    switch (g) {
    case Grouping::Week:
        return first.addDays(6);
    case Grouping::Month:
        return first.addMonths(1).addDays(-1);
    default:
        return first;
    }
}

// The one text of a period's runs, or empty when its least and greatest differ.
QString sharedText(const QVariant& least, const QVariant& greatest)
{
    // Equal least and greatest values mean every run of the period shares one text.
    const QString a = least.toString();
    return a == greatest.toString() ? a : QString();
}

// The columns of RUNS a trend point of one run reads, by name.
const QStringList pointColumns { QStringLiteral("RUN_DATE"), QStringLiteral("START_MINUTE"),
    QStringLiteral("LINE_NAME"), QStringLiteral("SHIFT_NAME"), QStringLiteral("ORDERED_MINUTES"),
    QStringLiteral("OPERATING_SECONDS"), QStringLiteral("AVAILABLE_SECONDS"), QStringLiteral("UTILISED_SECONDS"),
    QStringLiteral("QUANTITY"), QStringLiteral("REJECTS"), QStringLiteral("AVAILABILITY_PERCENT"),
    QStringLiteral("UTILISATION_PERCENT"), QStringLiteral("QUALITY_PERCENT"), QStringLiteral("OEE_PERCENT"),
    QStringLiteral("AVAILABILITY_TEXT"), QStringLiteral("UTILISATION_TEXT"), QStringLiteral("QUALITY_TEXT"),
    QStringLiteral("OEE_TEXT") };

const std::vector<const columns::Column*>& pointReaders()
{
    // Built once, in pointColumns order, which is also the order runTrend selects the columns in.
    static const std::vector<const columns::Column*> readers = [] {
        std::vector<const columns::Column*> out;
        for (const QString& name : pointColumns)
            for (const columns::Column& c : columns::all())
                if (name == QLatin1String(c.name))
                    out.push_back(&c);
        return out;
    }();
    return readers;
}

// A run's own figures as a point: its times and pieces, its percentages and texts as stored.
TrendPoint pointOf(const QSqlQuery& q)
{
    runs::Run run;
    const auto& readers = pointReaders();
    for (std::size_t i = 0; i < readers.size(); ++i)
        readers[i]->read(run, q.value(static_cast<int>(i) + 1));
    const runs::Results& r = run.results;
    TrendPoint p;
    p.runId = q.value(0).toLongLong();
    p.firstDate = p.lastDate = run.description.date;
    p.start = run.description.start;
    p.line = run.description.line;
    p.shift = run.description.shift;
    RollUp& f = p.figures;
    f.firstDate = run.description.date;
    f.runs = 1;
    // The ordered seconds come from the inputs' times; the other times come from the stored
    // results.
    f.orderedSeconds = run.inputs.times().ordered;
    f.operatingSeconds = r.operatingSeconds;
    f.availableSeconds = r.availableSeconds;
    f.workingSeconds = r.utilisedSeconds;
    f.produced = run.inputs.quantity;
    f.rejects = run.inputs.rejects;
    f.availabilityPercent = r.availabilityPercent;
    f.utilisationPercent = r.utilisationPercent;
    f.qualityPercent = r.qualityPercent;
    f.oeePercent = r.oeePercent;
    f.availabilityText = r.availabilityText;
    f.utilisationText = r.utilisationText;
    f.qualityText = r.qualityText;
    f.oeeText = r.oeeText;
    return p;
}

QString journalName(const Connection& c)
{
    // Embedded: the file path alone; otherwise "host:database".
    return c.embedded() ? c.database : QStringLiteral("%1:%2").arg(c.host, c.database);
}

// A file another process is creating at this moment is not a database yet: it is tried
// again for a few seconds before the failure counts.
void openDatabase(platform::TpFIBDatabase& db, bool justCreated)
{
    // 40 tries 50 ms apart, about two seconds in all.
    constexpr int attempts = 40;
    for (int attempt = 1;; ++attempt) {
        try {
            db.Open();
            return;
        } catch (const platform::EDatabaseError&) {
            // Only a file just created by another process is tried again; any other failure is
            // raised at once.
            if (!justCreated || attempt == attempts)
                throw;
            QThread::msleep(50);
        }
    }
}

} // namespace

std::unique_ptr<Store> Store::open(const Connection& where, bool create)
{
    // attach(false) never creates anything. With `create`, a missing file is made on the first
    // write instead, when write() attaches with create_.
    auto store = std::make_unique<FirebirdStore>(where, create);
    if (!store->attach(false) && !create)
        throw Error(QStringLiteral("Dziennik %1 jeszcze nie istnieje.").arg(where.database));
    return store;
}

FirebirdStore::FirebirdStore(const Connection& where, bool create)
    : where_(where)
    , create_(create)
{
}

FirebirdStore::~FirebirdStore()
{
    // The transaction is released before the database it belongs to.
    transaction_.reset();
    database_.reset();
}

void FirebirdStore::fail(const QString& what, const QString& engineMessage) const
{
    throw Error(QStringLiteral("%1 (%2): %3").arg(what, journalName(where_), engineMessage));
}

// True when this process created the file; false when another process made it first.
bool FirebirdStore::createFile()
{
    const QString path = where_.database;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Nie można utworzyć folderu dziennika %1.").arg(folder));
    // A short-lived attachment used only to create the file; attach() opens its own connection
    // afterwards.
    platform::TpFIBDatabase db;
    db.DBName = path;
    db.UserName = where_.user;
    db.Password = where_.password;
    try {
        // The largest pages the engine offers: every page a save changes is written to disk
        // before the save returns, so fewer, larger pages make a bulk load's writes fewer.
        db.CreateDatabase(largestPageSize);
    } catch (const platform::EDatabaseError& e) {
        // Another calculator may have created it a moment ago; an existing file is never
        // overwritten by the engine.
        if (!QFileInfo::exists(path))
            fail(QStringLiteral("Nie można utworzyć dziennika"), e.message());
        return false;
    }
    return true;
}

bool FirebirdStore::attach(bool create)
{
    // Both are set only together, at the end of a successful attach, so a failed attach is tried
    // again on the next call.
    if (database_ && transaction_)
        return true;
    // Must come before the first connection loads the client library; its result is not used here.
    engine::prepare();
    bool createdByOther = false;
    // Only an embedded file's existence can be checked here; a server database is left to the
    // open.
    if (where_.embedded() && !QFileInfo::exists(where_.database)) {
        if (!create)
            return false;
        createdByOther = !createFile();
    }
    auto db = std::make_unique<platform::TpFIBDatabase>();
    db->DBName = where_.database;
    db->HostName = where_.host;
    db->Port = where_.port;
    db->UserName = where_.user;
    db->Password = where_.password;
    try {
        openDatabase(*db, createdByOther);
    } catch (const platform::EDatabaseError& e) {
        if (where_.embedded())
            fail(QStringLiteral("Nie można otworzyć dziennika"),
                e.message()
                    + QStringLiteral(". Plik może być uszkodzony albo nie być dziennikiem; program go nie zmienia."));
        fail(QStringLiteral("Nie można połączyć się z dziennikiem na serwerze"), e.message());
    }
    // The schema upgrade runs on every new attachment before the store keeps it, so the store is
    // attached only to an upgraded database.
    auto transaction = std::make_unique<platform::TpFIBTransaction>(db.get());
    try {
        schema::upgrade(*transaction);
    } catch (const platform::EDatabaseError& e) {
        fail(QStringLiteral("Nie można przygotować dziennika"), e.message());
    }
    // Kept only after every step succeeded; a failure before this point leaves the store
    // unattached.
    database_ = std::move(db);
    transaction_ = std::move(transaction);
    return true;
}

void FirebirdStore::write(const QString& what, const std::function<void(Session&)>& work)
{
    attach(create_);
    if (!transaction_)
        throw Error(QStringLiteral("Dziennik %1 jeszcze nie istnieje.").arg(where_.database));
    // 8 attempts, sleeping 5, 10, …, 35 ms between them (140 ms in all).
    constexpr int attempts = 8;
    for (int attempt = 1;; ++attempt) {
        try {
            // A new Session for each attempt. `work` may run more than once, so it must start over
            // each time, as saveAll and remove do when they clear their results.
            Session s(*transaction_);
            work(s);
            s.commit();
            return;
        } catch (const platform::EDatabaseError& e) {
            if (attempt < attempts && isConflict(e.message())) {
                QThread::msleep(static_cast<unsigned long>(5 * attempt));
                continue;
            }
            // A failure that is not a conflict, or the last conflict, is raised as journal::Error
            // naming `what`.
            fail(what, e.message());
        }
    }
}

bool FirebirdStore::read(const QString& what, const std::function<void(Session&)>& work)
{
    // No attachment means there is no journal yet: false is returned and `work` is not run.
    if (!attach(false))
        return false;
    try {
        Session s(*transaction_);
        work(s);
        s.commit();
    } catch (const platform::EDatabaseError& e) {
        fail(what, e.message());
    }
    return true;
}

std::int64_t FirebirdStore::save(const runs::Run& run)
{
    // Checked before any transaction, so a run that fails its checks never touches the database.
    const runs::Run stored = prepared(run);
    std::int64_t id = 0;
    write(QStringLiteral("Nie udało się zapisać przebiegu w dzienniku"), [&](Session& s) { id = insert(s, stored); });
    return id;
}

std::vector<std::int64_t> FirebirdStore::saveAll(const std::vector<runs::Run>& runs)
{
    std::vector<runs::Run> stored;
    stored.reserve(runs.size());
    // Every run is prepared first, so a single bad run means none of them are saved.
    for (const runs::Run& r : runs)
        stored.push_back(prepared(r));
    std::vector<std::int64_t> ids;
    write(QStringLiteral("Nie udało się zapisać przebiegów w dzienniku"), [&](Session& s) {
        // Cleared on each attempt, since a retried work starts again from the first run.
        ids.clear();
        for (const runs::Run& r : stored)
            ids.push_back(insert(s, r));
    });
    return ids;
}

std::int64_t FirebirdStore::saveEach(const std::function<bool(runs::Run&)>& next)
{
    attach(create_);
    if (!transaction_)
        throw Error(QStringLiteral("Dziennik %1 jeszcze nie istnieje.").arg(where_.database));
    // One pass over `next`, so a conflict is not tried again: the runs are gone by then.
    std::int64_t count = 0;
    try {
        // The session reconnects a lost attachment; the rows go through a transaction of
        // the bulk load's own on that attachment, which makes each touched day's sums once
        // at its end.
        Session s(*transaction_);
        // The bulk's own transaction on the session's connection; its rows and sums commit
        // together.
        platform::firebird::DirectTransaction bulk(transaction_->connection());
        // Must run before the first insert, so the insert trigger leaves DAY_FIGURES alone for the
        // rest of the transaction.
        bulk.prepare(dayFigures::sumsLater()).execute({});
        platform::firebird::DirectTransaction::Statement& insert = bulk.prepare(insertOfRuns());
        const std::span<const columns::Column> all = columns::all();
        // Position of RUN_DATE in each prepared row, found once by its name.
        const auto date = static_cast<std::size_t>(std::find_if(all.begin(), all.end(), [](const columns::Column& c) {
            return std::strcmp(c.name, "RUN_DATE") == 0;
        }) - all.begin());
        // Julian days in a set: each touched day's sums are made once, in date order, however many
        // runs it had.
        std::set<qint64> days;
        // Starting the producer here; leaving this scope, even by a throw, stops and joins it.
        PreparedRuns ready(next);
        std::vector<PreparedRuns::Row> batch;
        while (ready.take(batch)) {
            for (const PreparedRuns::Row& row : batch) {
                insert.execute(row);
                days.insert(row[date].toDate().toJulianDay());
                ++count;
            }
        }
        platform::firebird::DirectTransaction::Statement& sums = bulk.prepare(dayFigures::sumsOfDay());
        // The sums are rebuilt before the commit, so the new runs and their day sums become
        // visible together.
        for (const qint64 day : days)
            sums.execute(std::array { QVariant(QDate::fromJulianDay(day)) });
        // The bulk transaction commits before the session that holds its connection.
        bulk.commit();
        s.commit();
    } catch (const platform::EDatabaseError& e) {
        fail(QStringLiteral("Nie udało się zapisać przebiegów w dzienniku"), e.message());
    }
    return count;
}

std::optional<StoredRun> FirebirdStore::load(std::int64_t id)
{
    std::optional<StoredRun> out;
    read(QStringLiteral("Nie udało się odczytać przebiegu z dziennika"), [&](Session& s) {
        const auto q = s.exec(selectRuns() + QStringLiteral(" WHERE ID = ?"), { QVariant::fromValue<qlonglong>(id) });
        if (nextRow(*q))
            out = rowOf(*q);
    });
    return out;
}

std::vector<StoredRun> FirebirdStore::page(
    const Filter& filter, const Sort& sort, const std::optional<PagePosition>& after, int limit)
{
    std::vector<StoredRun> out;
    // A limit of zero or less reads nothing.
    if (limit <= 0)
        return out;
    Where w = whereOf(filter);
    const QString column = columnOf(sort.column);
    // `less` is the comparison that moves along the sort's direction: '<' for descending, '>'
    // otherwise.
    const QString less = sort.descending ? QStringLiteral("<") : QStringLiteral(">");
    if (after) {
        // The row after `after` in (column, ID) order; the first part lets an index seek.
        w.add(QStringLiteral("%1 %2= ? AND (%1 %2 ? OR ID %2 ?)").arg(column, less),
            { after->key, after->key, QVariant::fromValue<qlonglong>(after->id) });
    }
    const QString direction = sort.descending ? QStringLiteral(" DESC") : QString();
    QStringList order;
    // With one line, the runs of that line in start order are one stretch of an index.
    if (sort.column == SortColumn::Start && !filter.line.isEmpty())
        order << QStringLiteral("LINE_NAME") + direction;
    // ID breaks ties, which makes the order total, so paging by (key, ID) neither repeats nor
    // skips a row.
    order << column + direction << QStringLiteral("ID") + direction;
    const QString sql = QStringLiteral("SELECT FIRST (?) ") + runsColumns() + w.sql() + QStringLiteral(" ORDER BY ")
        + order.join(QStringLiteral(", "));
    // The parameter of FIRST comes before the WHERE values, as its mark comes first in the text.
    QVariantList params { limit };
    params << w.params;
    // A page is read straight from the client's buffers: a journal's export reads every
    // run this way, where Qt SQL's fetching would cost more than the engine's.
    read(QStringLiteral("Nie udało się odczytać przebiegów z dziennika"), [&](Session&) {
        // A read-only direct transaction; the Session only supplies the attachment.
        platform::firebird::DirectTransaction reading(
            transaction_->connection(), platform::firebird::DirectTransaction::Access::ReadOnly);
        platform::firebird::DirectTransaction::Statement& q = reading.prepare(sql);
        q.open(params);
        std::vector<QVariant> row;
        while (q.fetch(row))
            out.push_back(rowOf([&row](int i) { return row[static_cast<std::size_t>(i)]; }));
        reading.commit();
    });
    return out;
}

PagePosition FirebirdStore::positionOf(const StoredRun& row, const Sort& sort) const
{
    const runs::Run& r = row.run;
    PagePosition p;
    p.id = row.id;
    switch (sort.column) {
    case SortColumn::Start:
        // The start key as it is stored, derived from the description, so it compares with
        // START_KEY in the next page's condition.
        p.key = QVariant::fromValue<qlonglong>(columns::startKey(r.description));
        break;
    case SortColumn::Shift:
        p.key = r.description.shift;
        break;
    case SortColumn::Line:
        p.key = r.description.line;
        break;
    case SortColumn::Order:
        p.key = r.description.order;
        break;
    case SortColumn::Oee:
        p.key = r.results.oeePercent;
        break;
    case SortColumn::Availability:
        p.key = r.results.availabilityPercent;
        break;
    case SortColumn::Utilisation:
        p.key = r.results.utilisationPercent;
        break;
    case SortColumn::Quality:
        p.key = r.results.qualityPercent;
        break;
    case SortColumn::OrderedMinutes:
        p.key = r.inputs.orderedMinutes;
        break;
    case SortColumn::WorkingMinutes:
        p.key = r.inputs.workingMinutes;
        break;
    case SortColumn::Quantity:
        p.key = r.inputs.quantity;
        break;
    case SortColumn::Rejects:
        p.key = r.inputs.rejects;
        break;
    }
    return p;
}

RollUp FirebirdStore::total(const Filter& filter)
{
    RollUp out;
    // An empty roll-up with its percentages formed; it is returned as is when no row is read.
    formPercentages(out);
    const Source source(filter);
    // Without GROUP BY, the aggregates give one row even for no matching runs.
    const QString sql = QStringLiteral("SELECT MIN(RUN_DATE), %1%2")
                            .arg(dayFigures::sums(rollUpFigures, source.ofRuns), source.from());
    read(QStringLiteral("Nie udało się podsumować przebiegów"), [&](Session& s) {
        const auto q = s.exec(sql, source.where.params);
        if (nextRow(*q))
            out = rollUpOf(*q, 0);
    });
    return out;
}

std::vector<TrendPoint> FirebirdStore::trend(const Filter& filter, Grouping grouping, int maxRuns)
{
    // Day, week and month trends sum periods; any other grouping shows the latest runs one by one.
    const bool byPeriod = grouping == Grouping::Day || grouping == Grouping::Week || grouping == Grouping::Month;
    return byPeriod ? periodTrend(filter, grouping) : runTrend(filter, maxRuns);
}

std::vector<TrendPoint> FirebirdStore::periodTrend(const Filter& filter, Grouping grouping)
{
    std::vector<TrendPoint> out;
    const Source source(filter);
    // Fields: 0 is the period key, 1 is MIN(RUN_DATE), 2 to 8 are the seven sums, and 9 to 12 are
    // the least and greatest line and shift.
    const QString sql
        = QStringLiteral("SELECT %1, MIN(RUN_DATE), %2, MIN(LINE_NAME), MAX(LINE_NAME), MIN(SHIFT_NAME), "
                         "MAX(SHIFT_NAME)%3 GROUP BY 1 ORDER BY 1")
              .arg(groupExpression(grouping), dayFigures::sums(rollUpFigures, source.ofRuns), source.from());
    read(QStringLiteral("Nie udało się odczytać trendu przebiegów"), [&](Session& s) {
        const auto q = s.exec(sql, source.where.params);
        while (nextRow(*q)) {
            TrendPoint p;
            p.figures = rollUpOf(*q, 1);
            p.figures.group = groupName(grouping, q->value(0));
            p.firstDate = q->value(0).toDate();
            p.lastDate = lastDayOf(grouping, p.firstDate);
            // The line or shift is named only when every run of the period shares it.
            p.line = sharedText(q->value(9), q->value(10));
            p.shift = sharedText(q->value(11), q->value(12));
            out.push_back(std::move(p));
        }
    });
    return out;
}

std::vector<TrendPoint> FirebirdStore::runTrend(const Filter& filter, int maxRuns)
{
    std::vector<TrendPoint> out;
    // A count of zero or less reads no runs.
    if (maxRuns <= 0)
        return out;
    const Where w = whereOf(filter);
    // The latest runs, newest first, as the default order of the table reads them.
    QStringList order;
    // With a line filter this matches the journal's default order, so the same index serves.
    if (!filter.line.isEmpty())
        order << QStringLiteral("LINE_NAME DESC");
    order << QStringLiteral("START_KEY DESC") << QStringLiteral("ID DESC");
    const QString sql = QStringLiteral("SELECT FIRST (?) ID, %1 FROM RUNS%2 ORDER BY %3")
                            .arg(pointColumns.join(QStringLiteral(", ")), w.sql(), order.join(QStringLiteral(", ")));
    QVariantList params { maxRuns };
    params << w.params;
    read(QStringLiteral("Nie udało się odczytać trendu przebiegów"), [&](Session& s) {
        const auto q = s.exec(sql, params);
        while (nextRow(*q))
            out.push_back(pointOf(*q));
    });
    // Read newest first to take the latest maxRuns, then turned oldest first for the trend.
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<Loss> FirebirdStore::losses(const Filter& filter)
{
    // The order of the causes fixes both the order of the summed figures and the order they are
    // read back below.
    const std::vector<std::pair<LossCause, QString>> causes { { LossCause::PlannedStoppages,
                                                                  QStringLiteral("PLANNED") },
        { LossCause::Changeover, QStringLiteral("CHANGEOVER") },
        { LossCause::UnplannedStoppages, QStringLiteral("UNPLANNED") },
        { LossCause::Breakdowns, QStringLiteral("BREAKDOWNS") },
        { LossCause::UtilisationLoss, QStringLiteral("UTILISATION") },
        { LossCause::QualityLoss, QStringLiteral("QUALITY") } };
    // Per cause its seconds and its runs; the quality loss as its two halves.
    QStringList figures;
    // PLANNED gives LOST_PLANNED and RUNS_LOST_PLANNED; quality gives LOST_QUALITY_HIGH,
    // LOST_QUALITY_LOW and RUNS_LOST_QUALITY, for 13 sums in all.
    for (const auto& [cause, name] : causes) {
        if (cause == LossCause::QualityLoss)
            figures << QStringLiteral("LOST_QUALITY_HIGH") << QStringLiteral("LOST_QUALITY_LOW");
        else
            figures << QStringLiteral("LOST_") + name;
        figures << QStringLiteral("RUNS_LOST_") + name;
    }
    std::vector<Loss> out;
    // Every cause starts at zero, so all six are returned even when no row is read.
    for (const auto& [cause, name] : causes)
        out.push_back({ cause, 0, 0 });
    const Source source(filter);
    const QString sql = QStringLiteral("SELECT %1%2").arg(dayFigures::sums(figures, source.ofRuns), source.from());
    read(QStringLiteral("Nie udało się podsumować strat przebiegów"), [&](Session& s) {
        const auto q = s.exec(sql, source.where.params);
        if (!nextRow(*q))
            return;
        int i = 0;
        for (Loss& loss : out) {
            if (loss.cause == LossCause::QualityLoss) {
                // The quality loss is rebuilt from its summed halves, saturated at the 64-bit
                // range.
                loss.seconds = dayFigures::joined(q->value(i).toLongLong(), q->value(i + 1).toLongLong());
                i += 2;
            } else {
                loss.seconds = q->value(i++).toLongLong();
            }
            loss.runs = q->value(i++).toLongLong();
        }
    });
    // The largest loss comes first; the sort is stable, so equal losses keep the order of causes
    // above.
    std::stable_sort(out.begin(), out.end(), [](const Loss& a, const Loss& b) { return a.seconds > b.seconds; });
    return out;
}

std::vector<RollUp> FirebirdStore::groups(const Filter& filter, Grouping grouping)
{
    // With no grouping, one roll-up: the total.
    if (grouping == Grouping::None)
        return { total(filter) };
    std::vector<RollUp> out;
    const Source source(filter);
    const QString sql
        = QStringLiteral("SELECT %1, MIN(RUN_DATE), %2%3 GROUP BY 1 ORDER BY 1")
              .arg(groupExpression(grouping), dayFigures::sums(rollUpFigures, source.ofRuns), source.from());
    read(QStringLiteral("Nie udało się podsumować przebiegów"), [&](Session& s) {
        const auto q = s.exec(sql, source.where.params);
        while (nextRow(*q)) {
            RollUp r = rollUpOf(*q, 1);
            r.group = groupName(grouping, q->value(0));
            out.push_back(std::move(r));
        }
    });
    return out;
}

void FirebirdStore::updateDescription(std::int64_t id, const runs::Description& description)
{
    checkDescription(description);
    // A blank run holding only the new description lets each column produce its stored value, so
    // the start key is derived as it is on insert.
    runs::Run probe;
    probe.description = description;
    QStringList sets;
    QVariantList values;
    for (const columns::Column& c : columns::all()) {
        const QString name = QLatin1String(c.name);
        // Only the description's own columns change: inputs, results, SAVED_AT and SAVED_BY stay
        // as saved.
        if (name == u"RUN_DATE" || name == u"START_MINUTE" || name == u"START_KEY" || name == u"LINE_NAME"
            || name == u"SHIFT_NAME" || name == u"ORDER_NAME" || name == u"NOTE") {
            sets << name + QStringLiteral(" = ?");
            values << c.value(probe);
        }
    }
    values << QVariant::fromValue<qlonglong>(id);
    const QString sql = QStringLiteral("UPDATE RUNS SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", ")));
    bool found = false;
    write(QStringLiteral("Nie udało się zmienić opisu przebiegu"), [&](Session& s) {
        const auto q = s.exec(sql, values);
        // No changed row means the run is gone. That is checked after write(), so it is raised
        // once and not retried.
        found = q->numRowsAffected() > 0;
    });
    if (!found)
        throw Error(QStringLiteral("Przebiegu nr %1 nie ma już w dzienniku (usunięty w innym oknie?).").arg(id));
}

std::vector<StoredRun> FirebirdStore::remove(const std::vector<std::int64_t>& ids)
{
    std::vector<StoredRun> removed;
    if (ids.empty())
        return removed;
    write(QStringLiteral("Nie udało się usunąć przebiegów z dziennika"), [&](Session& s) {
        // Cleared for each attempt, since a retry starts again from the first ID.
        removed.clear();
        for (const std::int64_t id : ids) {
            const QVariantList key { QVariant::fromValue<qlonglong>(id) };
            // WITH LOCK holds the row until the commit, so the copy returned is the row that is
            // deleted.
            const auto q = s.exec(selectRuns() + QStringLiteral(" WHERE ID = ? WITH LOCK"), key);
            if (!nextRow(*q))
                continue; // gone already
            removed.push_back(rowOf(*q));
            s.exec(QStringLiteral("DELETE FROM RUNS WHERE ID = ?"), key);
        }
    });
    return removed;
}

void FirebirdStore::restore(const std::vector<StoredRun>& removed)
{
    if (removed.empty())
        return;
    // Restored runs skip prepared(): they keep their saved time, saver, results and ID, and only
    // the description is checked.
    for (const StoredRun& r : removed)
        checkDescription(r.run.description);
    write(QStringLiteral("Nie udało się przywrócić usuniętych przebiegów"), [&](Session& s) {
        for (const StoredRun& r : removed)
            insert(s, r.run, r.id);
    });
}

QStringList FirebirdStore::lines()
{
    QStringList out;
    read(QStringLiteral("Nie udało się odczytać linii z dziennika"), [&](Session& s) {
        // The narrow figures hold every run's line and read in a fraction of the runs' time.
        const auto q = s.exec(QStringLiteral("SELECT DISTINCT LINE_NAME FROM DAY_FIGURES ORDER BY 1"));
        while (nextRow(*q))
            out << q->value(0).toString();
    });
    return out;
}

QString FirebirdStore::lastLine()
{
    QString out;
    read(QStringLiteral("Nie udało się odczytać linii z dziennika"), [&](Session& s) {
        // The line of the most recently saved run; among runs saved at the same time, the highest
        // ID wins.
        out = s.scalar(QStringLiteral("SELECT FIRST 1 LINE_NAME FROM RUNS ORDER BY SAVED_AT DESC, ID DESC")).toString();
    });
    return out;
}

} // namespace journal
