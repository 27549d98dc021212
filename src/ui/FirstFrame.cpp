#include "ui/FirstFrame.h"

#include "model/UEfektOEE.h"
#include "platform/ThreadName.h"
#include "ui/RecalculationChart.h"
#include "ui/Unit1Layout.h"

namespace firstframe {

platform::TImage::Drawing chartDrawing(TOEEChart chart)
{
    // The pen and brush the chart leaves behind are the picture's initial black pen and
    // white brush, so this clears the picture to white with a line along x = 1 and y = 1.
    return [chart = std::move(chart)](platform::TCanvas& canvas) {
        canvas.Rectangle(1, 1, 1300, 1300);
        chart.DrawOEE(canvas, 20, 10);
    };
}

recalculation::Inputs startupInputs()
{
    const auto initial = [](const char* name) {
        for (const auto& row : unit1layout::spinRows) {
            if (qstrcmp(row.name, name) == 0)
                return row.value;
        }
        return 0;
    };
    recalculation::Inputs in;
    in.orderedMinutes = initial("SpinEdit1");
    in.plannedMinutes = initial("SpinEdit2");
    in.changeoverMinutes = initial("SpinEdit3");
    in.unplannedMinutes = initial("SpinEdit5");
    in.breakdownMinutes = initial("SpinEdit6");
    in.workingMinutes = initial("SpinEdit7");
    in.normativeMinutes = initial("SpinEdit9");
    in.rejects = initial("SpinEdit8");
    in.quantity = initial("SpinEdit4");
    in.breakdownCount = initial("SpinEdit11");
    in.changeoverMode = unit1layout::changeoverModeInitial;
    in.omitTimeBase = false;
    in.cycleSeconds = unit1layout::cycleSecondsInitial;
    in.piecesPerCycle = initial("SpinEdit10");
    return in;
}

TOEEChart startupChart()
{
    const recalculation::Inputs in = startupInputs();
    TEfektOEE oee;
    recalculation::calculate(oee, in);
    return recalculation::chartOf(oee, in.times().ordered, in.omitTimeBase);
}

platform::TGaugeFace oeeDial()
{
    platform::TGaugeFace face;
    face.minimum = 0;
    face.maximum = 100;
    face.value = 0;
    face.dialText = QStringLiteral("OEE");
    face.valueFormat = platform::NumberPattern(QStringLiteral("000.00"));
    face.setThreshold(25, 100);
    return face;
}

namespace {

// The pixels of the chart's picture the dial lies over, if it lies over the picture, as the
// window's device holds them. The window systems' backing stores (X11, Wayland) hold
// premultiplied ARGB, which keeps an opaque picture's bytes; where a window is painted in
// another format, the dial draws itself.
QImage pixelsUnder(const platform::TBitmap& chart, const Pictures::Dial& dial)
{
    const QRect area(dial.overChart, dial.deviceArea.size());
    if (!chart.image().rect().contains(area))
        return {};
    return chart.image().copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

platform::GaugeLayers dialLayers(QImage under, const Pictures::Dial& dial)
{
    // The window's device has no transformation of its own at one device pixel per
    // logical pixel: a painter on the dial is moved to the dial's place and no more.
    const QTransform onWindow = QTransform::fromTranslate(dial.deviceArea.x(), dial.deviceArea.y());
    return platform::GaugeLayers::draw(std::move(under), dial.deviceArea, onWindow, dial.context, dial.face);
}

} // namespace

Pictures::Pictures(TOEEChart chart, QSize chartSize, std::optional<Dial> dial)
    : chart_(std::move(chart))
{
    std::promise<std::unique_ptr<platform::TBitmap>> drawnChart;
    std::promise<std::optional<platform::GaugeLayers>> layers;
    picture_ = drawnChart.get_future();
    dial_ = layers.get_future();
    // Whatever fails here is left to the controls, which draw it again and report it.
    drawer_ = std::jthread([chart = chart_, chartSize, dial = std::move(dial), drawnChart = std::move(drawnChart),
                               layers = std::move(layers)]() mutable {
        platform::nameThisThread("first frame");
        std::unique_ptr<platform::TBitmap> picture;
        QImage under;
        try {
            picture = std::make_unique<platform::TBitmap>();
            picture->SetSize(chartSize.width(), chartSize.height());
            chartDrawing(chart)(picture->Canvas());
            if (dial)
                under = pixelsUnder(*picture, *dial);
        } catch (...) { // left to the picture control
            picture.reset();
        }
        drawnChart.set_value(std::move(picture)); // the window paints the chart before the dial
        std::optional<platform::GaugeLayers> drawn;
        try {
            if (!under.isNull())
                drawn = dialLayers(std::move(under), *dial);
        } catch (...) { // left to the dial
        }
        layers.set_value(std::move(drawn));
    });
}

Pictures::~Pictures() = default;

std::optional<std::future<std::unique_ptr<platform::TBitmap>>> Pictures::pictureOf(const TOEEChart& chart)
{
    if (!picture_.valid())
        return std::nullopt;
    auto picture = std::move(picture_);
    if (!(chart == chart_))
        return std::nullopt;
    return picture;
}

std::future<std::optional<platform::GaugeLayers>> Pictures::dial()
{
    return std::move(dial_);
}

} // namespace firstframe
