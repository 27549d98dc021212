// The journal on the embedded engine: saving one run, and a generated journal of 1,000,000
// runs as the journal window uses it. Wall times: the engine's work includes writing pages.
#include "journal/Columns.h"
#include "journal/Export.h"
#include "journal/Import.h"
#include "journal/Session.h"
#include "journal/Store.h"
#include "platform/db/FIBDatabase.h"
#include "platform/db/FIBTransaction.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int templateRuns = 1000;
constexpr int copies = 1000; // 1,000 days of 1,000 runs
constexpr int lines = 10;

// Generated journals stay in the bench build folder, so later runs reuse them.
QString benchFolder()
{
    static const QString folder = [] {
        const QString f = QStringLiteral(BENCH_DATA_DIR "/journal");
        QDir().mkpath(f);
        // The engine's per-user configuration, kept out of the user's own cache folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(f + QStringLiteral("/cache")));
        return f;
    }();
    return folder;
}

journal::Connection at(const QString& name)
{
    journal::Connection c;
    c.database = benchFolder() + u'/' + name;
    return c;
}

runs::Run randomRun(std::mt19937& g, int index)
{
    auto uniform = [&g](int low, int high) { return std::uniform_int_distribution<int>(low, high)(g); };
    runs::Run r;
    recalculation::Inputs& in = r.inputs;
    in.orderedMinutes = 480;
    in.plannedMinutes = uniform(0, 60);
    in.changeoverMinutes = uniform(0, 45);
    in.unplannedMinutes = uniform(0, 60);
    in.breakdownMinutes = uniform(0, 90);
    in.workingMinutes = uniform(200, 420);
    in.normativeMinutes = 20;
    in.quantity = uniform(500, 5000);
    in.rejects = uniform(0, 100);
    in.breakdownCount = uniform(1, 5);
    in.changeoverMode = uniform(0, 3);
    in.piecesPerCycle = 1;
    in.cycleSeconds = 6.5;
    in.cycleText = QStringLiteral("6,50");
    r.results = runs::compute(in);
    r.description.date = QDate(2024, 1, 1);
    r.description.start = QTime((index % 3) * 8, 0);
    r.description.line = QStringLiteral("Linia %1").arg(index % lines + 1);
    r.description.shift = QStringLiteral("Zmiana %1").arg(index % 3 + 1);
    r.description.order = QStringLiteral("ZL/%1").arg(index);
    r.description.note = QStringLiteral("przebieg próbny");
    return r;
}

// 1,000 runs saved through the store, then copied by the engine to 999 further days, with
// the indexes built once at the end rather than row by row.
void generate(const journal::Connection& where)
{
    std::mt19937 g(42);
    {
        const auto store = journal::Store::open(where, true);
        std::vector<runs::Run> runs;
        for (int i = 0; i < templateRuns; ++i)
            runs.push_back(randomRun(g, i));
        store->saveAll(runs);
    }
    QStringList select;
    for (const journal::columns::Column& c : journal::columns::all()) {
        const QString name = QLatin1String(c.name);
        if (name == u"RUN_DATE")
            select << QStringLiteral("RUN_DATE + ?");
        else if (name == u"START_KEY")
            select << QStringLiteral("START_KEY + ?");
        else
            select << name;
    }
    const QString copy = QStringLiteral("INSERT INTO RUNS (%1) SELECT %2 FROM RUNS WHERE ID <= ?")
                             .arg(journal::columns::names(), select.join(QStringLiteral(", ")));
    platform::TpFIBDatabase db;
    db.DBName = where.database;
    db.Open();
    platform::TpFIBTransaction t(&db);
    auto run = [&t](const QString& sql, const QVariantList& params = {}) {
        journal::Session s(t);
        s.exec(sql, params);
        s.commit();
    };
    QStringList indexes;
    {
        journal::Session s(t);
        const auto q = s.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                                             "('RUNS', 'RUN_FIGURES') AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$'"));
        while (journal::nextRow(*q))
            indexes << q->value(0).toString();
    }
    for (const QString& index : indexes)
        run(QStringLiteral("ALTER INDEX %1 INACTIVE").arg(index));
    for (int day = 1; day < copies; ++day)
        run(copy, { day, qlonglong { day } * 24 * 60, qlonglong { templateRuns } });
    for (const QString& index : indexes)
        run(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(index));
}

journal::Store& million()
{
    static const std::unique_ptr<journal::Store> store = [] {
        const journal::Connection where = at(QStringLiteral("million.fdb"));
        if (!QFile::exists(where.database)) {
            // Made under another name, so that an interrupted run leaves no half journal.
            const journal::Connection part = at(QStringLiteral("million.part.fdb"));
            QFile::remove(part.database);
            generate(part);
            QFile::rename(part.database, where.database);
        }
        return journal::Store::open(where, false);
    }();
    return *store;
}

void BM_saveRun(benchmark::State& state)
{
    const journal::Connection where = at(QStringLiteral("save.fdb"));
    QFile::remove(where.database);
    const auto store = journal::Store::open(where, true);
    std::mt19937 g(1);
    store->save(randomRun(g, 0)); // creates the file
    for (auto _ : state)
        benchmark::DoNotOptimize(store->save(randomRun(g, 1)));
}
BENCHMARK(BM_saveRun)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the journal window asks for when it opens: the first 100 runs, newest first.
void BM_firstPage(benchmark::State& state)
{
    journal::Store& store = million();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.page({}, {}, std::nullopt, 100));
}
BENCHMARK(BM_firstPage)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same from a store opened afresh.
void BM_openAndFirstPage(benchmark::State& state)
{
    million();
    for (auto _ : state) {
        const auto store = journal::Store::open(at(QStringLiteral("million.fdb")), false);
        benchmark::DoNotOptimize(store->page({}, {}, std::nullopt, 100));
    }
}
BENCHMARK(BM_openAndFirstPage)->UseRealTime()->Unit(benchmark::kMillisecond);

// One line over one month: its first page and its roll-up.
void BM_filterLineAndMonth(benchmark::State& state)
{
    journal::Store& store = million();
    journal::Filter f;
    f.line = QStringLiteral("Linia 3");
    f.from = QDate(2024, 6, 1);
    f.to = QDate(2024, 6, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.page(f, {}, std::nullopt, 100));
        benchmark::DoNotOptimize(store.total(f));
    }
}
BENCHMARK(BM_filterLineAndMonth)->UseRealTime()->Unit(benchmark::kMillisecond);

// The roll-up of the whole journal.
void BM_totalOfAll(benchmark::State& state)
{
    journal::Store& store = million();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.total({}));
}
BENCHMARK(BM_totalOfAll)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first page in another order than the default one.
void BM_firstPageByOee(benchmark::State& state)
{
    journal::Store& store = million();
    const journal::Sort byOee { journal::SortColumn::Oee, false };
    for (auto _ : state)
        benchmark::DoNotOptimize(store.page({}, byOee, std::nullopt, 100));
}
BENCHMARK(BM_firstPageByOee)->UseRealTime()->Unit(benchmark::kMillisecond);

// The line names the filter offers.
void BM_lines(benchmark::State& state)
{
    journal::Store& store = million();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.lines());
}
BENCHMARK(BM_lines)->UseRealTime()->Unit(benchmark::kMillisecond);

// A year of one line by weeks.
void BM_weeksOfLine(benchmark::State& state)
{
    journal::Store& store = million();
    journal::Filter f;
    f.line = QStringLiteral("Linia 3");
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.groups(f, journal::Grouping::Week));
}
BENCHMARK(BM_weeksOfLine)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_openRun(benchmark::State& state)
{
    journal::Store& store = million();
    std::mt19937 g(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.load(std::uniform_int_distribution<int>(1, templateRuns * copies)(g)));
}
BENCHMARK(BM_openRun)->UseRealTime()->Unit(benchmark::kMillisecond);

// A journal of 100,000 runs the window can hold (its changeover list has three entries),
// stored through the import's streaming save; kept for later runs.
journal::Store& hundredThousand()
{
    static const std::unique_ptr<journal::Store> store = [] {
        const journal::Connection where = at(QStringLiteral("hundred-thousand.fdb"));
        if (!QFile::exists(where.database)) {
            const journal::Connection part = at(QStringLiteral("hundred-thousand.part.fdb"));
            QFile::remove(part.database);
            {
                const auto store = journal::Store::open(part, true);
                std::mt19937 g(2);
                int index = 0;
                store->saveEach([&](runs::Run& run) {
                    if (index == 100000)
                        return false;
                    run = randomRun(g, index);
                    run.description.date = QDate(2024, 1, 1).addDays(index / 1000);
                    run.inputs.changeoverMode %= 3;
                    run.results = runs::compute(run.inputs);
                    ++index;
                    return true;
                });
            }
            QFile::rename(part.database, where.database);
        }
        return journal::Store::open(where, false);
    }();
    return *store;
}

// The export of 100,000 runs to a workbook: the runs sheet and the roll-up by day.
void BM_exportXlsx(benchmark::State& state)
{
    journal::Store& store = hundredThousand();
    journal::ExportOptions options;
    options.grouping = journal::Grouping::Day;
    options.format = journal::FileFormat::Xlsx;
    const QString path = benchFolder() + QStringLiteral("/export.xlsx");
    std::int64_t count = 0;
    for (auto _ : state)
        count = journal::exportRuns(store, path, options);
    state.counters["runs"] = static_cast<double>(count);
}
BENCHMARK(BM_exportXlsx)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_exportCsv(benchmark::State& state)
{
    journal::Store& store = hundredThousand();
    const QString path = benchFolder() + QStringLiteral("/export.csv");
    for (auto _ : state)
        benchmark::DoNotOptimize(journal::exportRuns(store, path, {}));
}
BENCHMARK(BM_exportCsv)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The import of 100,000 CSV lines (the journal above, exported) into a journal of one run:
// every line read, checked, computed again and stored as one transaction.
void BM_importCsv(benchmark::State& state)
{
    const QString csv = benchFolder() + QStringLiteral("/import.csv");
    if (!QFile::exists(csv))
        journal::exportRuns(hundredThousand(), csv, {});
    const journal::Connection where = at(QStringLiteral("import.fdb"));
    std::int64_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(where.database);
        auto store = journal::Store::open(where, true);
        std::mt19937 g(1);
        store->save(randomRun(g, 0)); // creates the file
        state.ResumeTiming();
        stored = journal::importRuns(*store, csv, {}).stored;
    }
    state.counters["runs"] = static_cast<double>(stored);
}
BENCHMARK(BM_importCsv)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
