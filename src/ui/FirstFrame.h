#pragma once

#include "chart/UOEEChart.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/PictureControl.h"
#include "platform/gui/SmoothGauge.h"
#include "ui/Recalculation.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace firstframe {

// How the window's picture control draws the chart of a calculation.
platform::TImage::Drawing chartDrawing(TOEEChart chart);

// The inputs the window starts with, as its fields read them (but for the cycle time's
// text, which no result depends on).
recalculation::Inputs startupInputs();
// The chart of the window's first recalculation.
TOEEChart startupChart();
// The OEE dial as the window shows it before the first recalculation.
platform::TGaugeFace oeeDial();

// The chart and the dial of the window's first frame cost a few milliseconds each, most of
// it the first use of their fonts (engines, glyphs, shaping), which the rest of the window
// does not share. A second thread draws both while the window is built; the controls take
// the pictures at their first paint, and draw for themselves whatever does not match what
// they show by then.
class Pictures {
public:
    // Where the dial lies over the chart's picture on the window's device (of one device
    // pixel per logical pixel), and what its layers are drawn with.
    struct Dial {
        QRect deviceArea; // the dial's area on the window's device
        QPoint overChart; // its top-left corner in the chart's picture
        platform::GaugeLayerContext context;
        platform::TGaugeFace face;
    };

    // Starts drawing chart on a picture of chartSize and, when given, the dial's layers over
    // the part of that picture it covers.
    Pictures(TOEEChart chart, QSize chartSize, std::optional<Dial> dial);
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The chart's picture, if the first chart asked for is the one it is drawn of.
    std::optional<std::future<std::unique_ptr<platform::TBitmap>>> pictureOf(const TOEEChart& chart);
    // The dial's layers, the first time they are asked for.
    std::future<std::optional<platform::GaugeLayers>> dial();

private:
    TOEEChart chart_;
    std::future<std::unique_ptr<platform::TBitmap>> picture_;
    std::future<std::optional<platform::GaugeLayers>> dial_;
    std::jthread drawer_;
};

} // namespace firstframe
