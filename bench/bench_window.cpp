#include "chart/UOEEChart.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/SpinEdit.h"
#include "ui/Unit1.h"
#include "util/TmyGraph.h"

#include <QApplication>
#include <QEvent>
#include <benchmark/benchmark.h>

namespace {

constexpr int pictureWidth = 943;
constexpr int pictureHeight = 316;

// Counts the paint events the widgets of a window receive.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The floor of the picture figures: filling the window's 943 x 316 picture once.
static void BM_floorFillPicture(benchmark::State& state)
{
    platform::TBitmap picture;
    picture.SetSize(pictureWidth, pictureHeight);
    for (auto _ : state) {
        picture.Canvas().Rectangle(1, 1, 1300, 1300);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_floorFillPicture)->Unit(benchmark::kMicrosecond);

// The chart as the window draws it: the picture cleared, then the chart, in either layout.
static void BM_drawChart(benchmark::State& state)
{
    platform::TBitmap picture;
    picture.SetSize(pictureWidth, pictureHeight);
    TOEEChart chart = TOEEChart::windowLayout(state.range(0) != 0);
    chart.SetValues(89.58f, 83.72f, 83.33f, 97.78f, 68.22f);
    chart.z_label = QStringLiteral("czas zamówiony 08:00:00");
    for (auto _ : state) {
        picture.Canvas().Rectangle(1, 1, 1300, 1300);
        chart.DrawOEE(picture.Canvas(), 20, 10);
    }
}
BENCHMARK(BM_drawChart)->ArgName("withTimeRows")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Every gradient style on the whole picture with the largest colour step (S = 255).
static void BM_gradient(benchmark::State& state)
{
    platform::TBitmap picture;
    picture.SetSize(pictureWidth, pictureHeight);
    const auto style = static_cast<TGradientStyle>(state.range(0));
    for (auto _ : state)
        TmyGraph::Gradient(
            picture.Canvas(), { 0, 0, pictureWidth, pictureHeight }, platform::clBlack, platform::clWhite, style);
}
BENCHMARK(BM_gradient)->ArgName("style")->DenseRange(0, 13)->Unit(benchmark::kMicrosecond);

// What one keystroke in a field costs: the whole recalculation of the real window,
// the chart redrawn and the labels laid out, without painting the screen.
static void BM_keystrokeRecalculation(benchmark::State& state)
{
    TForm1 form;
    form.Przelicz();
    std::int32_t minutes = 45;
    for (auto _ : state) {
        minutes = minutes == 45 ? 46 : 45;
        form.SpinEdit6->setValue(minutes); // its change event runs Przelicz
    }
}
BENCHMARK(BM_keystrokeRecalculation)->Unit(benchmark::kMicrosecond);

// One keystroke up to the shown window repainted: the recalculation, then the repaint of
// every widget that changed, delivered at once.
static void BM_keystrokeRepaint(benchmark::State& state)
{
    TForm1 form;
    form.show();
    QApplication::processEvents();
    PaintCounter counter;
    for (QWidget* w : form.findChildren<QWidget*>())
        w->installEventFilter(&counter);
    std::int32_t minutes = 45;
    for (auto _ : state) {
        minutes = minutes == 45 ? 46 : 45;
        form.SpinEdit6->setValue(minutes);
        QApplication::processEvents();
    }
    if (counter.paints == 0)
        state.SkipWithError("the window was not repainted");
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_keystrokeRepaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
