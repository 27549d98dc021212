// The batch mode over a generated file of a million runs, against the bare calculation of
// the same runs: the window's recalculation with its texts (`runs::compute`).
#include "batch/BatchJob.h"
#include "runs/Columns.h"
#include "runs/Run.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Used both for the number of generated lines and for SetItemsProcessed, so the items-per-second
// figure counts runs.
constexpr int runCount = 1000000;

// A million runs of a shop floor, written once as a ";"-separated file with decimal commas.
struct RunFile {
    // Because RunFile is a function-local static, the folder and its file last until the process
    // exits and are shared by both benchmarks.
    QTemporaryDir dir;
    QString path;
    std::vector<recalculation::Inputs> inputs;

    RunFile()
    {
        // A fixed seed makes every execution write the same file, and the inputs vector matches it
        // line for line.
        std::mt19937 random(1000000);
        // The range includes n, so upTo(1) yields 0 or 1 and omitTimeBase comes out true about
        // half the time.
        auto upTo = [&](int n) { return static_cast<std::int32_t>(std::uniform_int_distribution<int>(0, n)(random)); };
        path = dir.filePath(QStringLiteral("runs.csv"));
        std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
        std::fputs("ordered_min;planned_stops_min;changeover_min;unplanned_stops_min;breakdowns_min;working_min;"
                   "normative_changeover_min;rejects;quantity;pieces_per_cycle;breakdown_count;cycle_s;"
                   "changeover_mode;omit_time_base\n",
            f);
        inputs.reserve(runCount);
        for (int i = 0; i < runCount; ++i) {
            recalculation::Inputs in = runs::initialInputs();
            in.orderedMinutes = 240 + upTo(480);
            in.plannedMinutes = upTo(60);
            in.changeoverMinutes = upTo(60);
            in.unplannedMinutes = upTo(40);
            in.breakdownMinutes = upTo(90);
            // Drawn after orderedMinutes, so the working time never exceeds the ordered time.
            in.workingMinutes = upTo(in.orderedMinutes);
            in.normativeMinutes = upTo(30);
            in.rejects = upTo(500);
            in.quantity = upTo(20000);
            in.piecesPerCycle = 1 + upTo(3);
            in.breakdownCount = 1 + upTo(9);
            // Ranges from 10 to 1000 hundredths, so cycleSeconds runs from 0.10 to 10.00.
            const int hundredths = 10 + upTo(990);
            in.cycleSeconds = hundredths / 100.0;
            in.changeoverMode = upTo(2);
            in.omitTimeBase = upTo(1) == 1;
            // The cycle is written as whole part, comma, and two-digit fraction: 657 hundredths
            // gives "6,57" and 1000 gives "10,00". This is the same value that cycleSeconds holds,
            // and the columns follow the header's order.
            std::fprintf(f, "%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d,%02d;%d;%d\n", in.orderedMinutes, in.plannedMinutes,
                in.changeoverMinutes, in.unplannedMinutes, in.breakdownMinutes, in.workingMinutes, in.normativeMinutes,
                in.rejects, in.quantity, in.piecesPerCycle, in.breakdownCount, hundredths / 100, hundredths % 100,
                in.changeoverMode, in.omitTimeBase ? 1 : 0);
            // Kept in memory so that BM_computeRuns calculates exactly the runs that BM_batchFile
            // reads back from the file.
            inputs.push_back(in);
        }
        std::fclose(f);
    }
};

const RunFile& runFile()
{
    // Generated on the first call only; main makes that call before any benchmark, so writing the
    // file is never timed.
    static const RunFile file;
    return file;
}

} // namespace

// The floor: the window's recalculation of every run with every text it shows.
static void BM_computeRuns(benchmark::State& state)
{
    const RunFile& file = runFile();
    for (auto _ : state) {
        for (const recalculation::Inputs& in : file.inputs)
            benchmark::DoNotOptimize(runs::compute(in));
    }
    state.SetItemsProcessed(state.iterations() * runCount);
}
// Iterations(1): one pass computes all million runs once.
BENCHMARK(BM_computeRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading, computing and writing every run of the file, as `oee --batch runs.csv` does.
static void BM_batchFile(benchmark::State& state)
{
    const RunFile& file = runFile();
    for (auto _ : state) {
        std::FILE* in = std::fopen(QFile::encodeName(file.path).constData(), "rb");
        // The output goes to /dev/null, so the formatting is timed but no output file grows on
        // disk.
        std::FILE* out = std::fopen("/dev/null", "wb");
        std::FILE* err = std::fopen("/dev/null", "wb");
        batch::BatchJob job(batch::Format::Csv, out, err);
        if (!job.run(in, file.path))
            state.SkipWithError("a run did not compute");
        // Called while out and err are still open, because the streams are closed only after it
        // returns.
        job.finish();
        std::fclose(err);
        std::fclose(out);
        std::fclose(in);
    }
    state.SetItemsProcessed(state.iterations() * runCount);
}
BENCHMARK(BM_batchFile)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Set before the file is generated and before any benchmark runs, so it matches the decimal
    // commas the file is written with.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    benchmark::Initialize(&argc, argv);
    // Generates the million-run file up front, outside every timed loop.
    runFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
