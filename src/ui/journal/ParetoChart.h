#pragma once

#include "journal/Store.h"
#include "platform/gui/Canvas.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

// The loss Pareto, free of widgets: minutes lost by cause as bars, biggest first, with the
// cumulative share as a line on a right-hand axis of 0–100 %.
namespace journalui {

struct ParetoView {
    std::vector<journal::Loss> losses;
    int current = -1; // the bar marked for the keyboard and the mouse; -1 for none
    QString message; // shown instead of the bars (a failing journal)
};

struct ParetoBar {
    journal::Loss loss;
    platform::TRect rect;
    double cumulativePercent = 0; // of every cause up to and including this one
    platform::TPoint cumulativeAt; // the line's point over the bar
};

struct ParetoGeometry {
    platform::TRect plot;
    double scaleMinutes = 0; // the left axis's top
    std::int64_t totalSeconds = 0;
    std::vector<ParetoBar> bars; // causes with lost time, biggest first
};

// The causes with lost time, biggest first (ties in the causes' order).
std::vector<journal::Loss> paretoOrder(std::vector<journal::Loss> losses);
ParetoGeometry layOutPareto(const std::vector<journal::Loss>& losses, QSize size);

// The cause's name as the chart and the report write it.
QString lossCauseName(journal::LossCause cause);
// The bar's minutes, its share of all lost time and the number of runs it occurs in.
QString lossText(const journal::Loss& loss, std::int64_t totalSeconds);

// The bar under `at`, or -1.
int paretoBarAt(const ParetoGeometry& geometry, QPoint at);

void paintPareto(platform::TCanvas& canvas, QSize size, const ParetoView& view);

} // namespace journalui
