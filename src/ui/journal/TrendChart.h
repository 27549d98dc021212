#pragma once

#include "journal/Store.h"
#include "platform/gui/Canvas.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// The journal's OEE trend, free of widgets: where each point lies, what it says, and its
// painting on the project's canvas, so the window, the printer and the PDF draw one picture.
namespace journalui {

enum class TrendSeries { Oee, Availability, Utilisation, Quality };
inline constexpr std::array<TrendSeries, 4> trendSeries {
    TrendSeries::Oee,
    TrendSeries::Availability,
    TrendSeries::Utilisation,
    TrendSeries::Quality,
};

struct TrendView {
    std::vector<journal::TrendPoint> points; // in time order
    std::array<bool, 4> shown { true, true, true, true }; // by TrendSeries
    int current = -1; // the point marked for the keyboard and the mouse; -1 for none
    QString note; // a line over the plot, e.g. that only the latest runs are shown
    QString message; // shown instead of the points (no runs, a failing journal)
};

// A zone of the background between two percentages, coloured as the dial's zone is.
struct TrendBand {
    double from = 0;
    double to = 0;
    platform::TRect rect;
    platform::TColor color = platform::clWhite;
};

struct TrendGeometry {
    platform::TRect plot; // the area the percentages span, bottom 0 %, top `top` %
    double top = 100;
    std::vector<std::int32_t> x; // each point's centre
    std::vector<TrendBand> bands; // red, yellow, green from the bottom

    // The pixel row of a percentage, clamped to the plot.
    std::int32_t yOf(double percent) const;
};

// The layout of `count` points over a picture of `size` pixels, its scale reaching `top`.
TrendGeometry layOutTrend(std::size_t count, QSize size, double top = 100);
// The scale's top for the shown series: 100 %, or more in steps of 20 % up to 300 % when a
// value exceeds it (utilisation can).
double trendTop(const TrendView& view);

double seriesValue(const journal::TrendPoint& point, TrendSeries series);
QString seriesName(TrendSeries series);
platform::TColor seriesColor(TrendSeries series);

// The point nearest to `at` along the time axis within half a step, or -1.
int trendPointAt(const TrendGeometry& geometry, QPoint at);

// What the point is: its date, line, shift and the four figures, one per line.
QString trendPointText(const journal::TrendPoint& point);

// The trend of the filtered runs from the store: single runs are cut to the latest
// `maxRuns` with a note saying so. Raises the store's error.
TrendView readTrend(journal::Store& store, const journal::Filter& filter, journal::Grouping grouping, int maxRuns);

// Paints the trend over (0, 0)-(size) of the canvas.
void paintTrend(platform::TCanvas& canvas, QSize size, const TrendView& view);

} // namespace journalui
