// The journal's export of 100,000 runs to a spreadsheet workbook and its reading back,
// against writing the same runs' cells as CSV text.
#include "runs/Columns.h"
#include "runs/Run.h"
#include "runs/Xlsx.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <random>
#include <vector>

namespace {

// The reading benchmark expects one more row than this: the header row plus one row per run.
constexpr int runCount = 100000;

// A hundred thousand runs of a shop floor as the journal gives them, computed once.
const std::vector<runs::Run>& journalRuns()
{
    // Built once on the first call; main makes that call before the benchmarks, so generating and
    // computing the runs is not timed.
    static const std::vector<runs::Run> all = [] {
        // The fixed seed keeps the runs, and so the workbook's size and content, the same on every
        // execution.
        std::mt19937 random(100000);
        auto upTo = [&](int n) { return static_cast<std::int32_t>(std::uniform_int_distribution<int>(0, n)(random)); };
        const QString lines[]
            = { QStringLiteral("Linia 1"), QStringLiteral("Prasa 2"), QStringLiteral("Wtryskarka 3") };
        std::vector<runs::Run> out;
        out.reserve(runCount);
        for (int i = 0; i < runCount; ++i) {
            runs::Run run = runs::initialRun();
            auto& in = run.inputs;
            in.orderedMinutes = 240 + upTo(480);
            in.plannedMinutes = upTo(60);
            in.changeoverMinutes = upTo(60);
            in.unplannedMinutes = upTo(40);
            in.breakdownMinutes = upTo(90);
            in.workingMinutes = upTo(in.orderedMinutes);
            in.normativeMinutes = upTo(30);
            in.rejects = upTo(500);
            in.quantity = upTo(20000);
            in.piecesPerCycle = 1 + upTo(3);
            in.breakdownCount = 1 + upTo(9);
            // 10 to 1000 hundredths gives a cycle of 0.10 to 10.00 seconds.
            in.cycleSeconds = (10 + upTo(990)) / 100.0;
            in.changeoverMode = upTo(2);
            run.results = runs::compute(in);
            auto& d = run.description;
            // Integer division puts 30 runs on each day: runs 0 to 29 fall on the first day, run
            // 30 on the next, and run 99999 lands 3333 days after the start.
            d.date = QDate(2024, 1, 1).addDays(i / 30);
            // The start hour is drawn from 6 to 21.
            d.start = QTime(6 + upTo(15), 0);
            // upTo(2) returns 0 to 2, one index for each of the three names.
            d.line = lines[upTo(2)];
            d.shift = QString::number(1 + upTo(2));
            d.order = QStringLiteral("ZL/%1").arg(upTo(9999));
            // Only runs whose index is a multiple of ten carry a note; the rest have an empty one,
            // so the sheet mixes empty and filled cells.
            d.note = i % 10 == 0 ? QStringLiteral("wymiana narzędzia") : QString();
            // Each run is stamped 22:00 UTC on its own date.
            d.savedAt = QDateTime(d.date, QTime(22, 0), Qt::UTC);
            d.savedBy = QStringLiteral("operator");
            out.push_back(std::move(run));
        }
        return out;
    }();
    return all;
}

// Pointers to every column in runs::columns(), in order; this is the form that beginRunsSheet
// takes and that BM_cellTexts walks through.
std::vector<const runs::Column*> allColumns()
{
    std::vector<const runs::Column*> out;
    for (const runs::Column& c : runs::columns())
        out.push_back(&c);
    return out;
}

// One temporary folder shared by both workbook benchmarks, so BM_readXlsx reads the file that
// BM_exportXlsx left there; the folder is removed at exit.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

// The floor: every cell's text as the CSV writer makes it.
static void BM_cellTexts(benchmark::State& state)
{
    const std::vector<const runs::Column*> columns = allColumns();
    for (auto _ : state) {
        QString text;
        for (const runs::Run& run : journalRuns()) {
            for (const runs::Column* c : columns) {
                // Cleared before each cell so every write starts from an empty text while reusing
                // the same buffer.
                text.clear();
                c->write(run, { u'.' }, text);
                benchmark::DoNotOptimize(text.data());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * runCount);
}
BENCHMARK(BM_cellTexts)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_exportXlsx(benchmark::State& state)
{
    const std::vector<const runs::Column*> columns = allColumns();
    const QString path = scratch().filePath(QStringLiteral("runs.xlsx"));
    // The processor time of the whole process while the rows are added (cell texts and the
    // sheet's XML, and the writer's thread deflating it meanwhile) apart from that of closing
    // (the last of the sheet deflated, the other parts and the ZIP directory).
    double rowsSeconds = 0;
    double closeSeconds = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        runs::XlsxWriter writer(path);
        writer.beginRunsSheet(QStringLiteral("Przebiegi"), columns);
        for (const runs::Run& run : journalRuns())
            writer.addRun(run);
        // Taken before close, so the two differences split the time between the phases; for
        // example, clocks of 0 s, 3 s and 4 s give 3 s for the rows and 1 s for closing.
        const std::clock_t rowsDone = std::clock();
        writer.close();
        rowsSeconds += double(rowsDone - start) / CLOCKS_PER_SEC;
        closeSeconds += double(std::clock() - rowsDone) / CLOCKS_PER_SEC;
    }
    // The averages are per iteration; with Iterations(1) they equal the single export.
    state.counters["rows_cpu_s"] = rowsSeconds / double(state.iterations());
    state.counters["close_cpu_s"] = closeSeconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * runCount);
    // Decimal megabytes (1e6 bytes) of the workbook last written.
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}
// Real time is reported, while the counters above hold processor time, which can exceed it when
// the writer's thread deflates in parallel with row adding.
BENCHMARK(BM_exportXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

static void BM_readXlsx(benchmark::State& state)
{
    const QString path = scratch().filePath(QStringLiteral("runs.xlsx"));
    for (auto _ : state) {
        runs::XlsxReader reader;
        // A non-empty result means the open failed; the file exists only if BM_exportXlsx ran
        // earlier in this process, since the scratch folder is temporary.
        if (!reader.open(path).isEmpty()) {
            state.SkipWithError("the workbook did not open (run BM_exportXlsx first)");
            break;
        }
        std::vector<QString> cells;
        QString problem;
        std::int64_t rows = 0;
        while (reader.next(cells, problem))
            ++rows;
        // runCount + 1 accounts for the header row written before the runs.
        if (rows != runCount + 1)
            state.SkipWithError("rows lost");
    }
    state.SetItemsProcessed(state.iterations() * runCount);
}
BENCHMARK(BM_readXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Computes the 100,000 runs before any benchmark, so their generation is not timed in
    // BM_cellTexts or BM_exportXlsx.
    journalRuns();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
