/*
 * Lays out and paints a Pareto chart of lost time by cause on a platform canvas, and supplies the
 * hit test and texts that go with it. paretoOrder drops causes without lost time and sorts the
 * rest biggest first. layOutPareto uses that order to compute the left axis's top, each bar's
 * rectangle and each point of the cumulative line. paintPareto lays out afresh on every call and
 * then draws the grid, the axis labels, the bars, the names under them and the line. paretoBarAt
 * tests against a geometry, so it matches the picture only when built from the same losses and
 * size.
 */
#include "ui/journal/ParetoChart.h"

#include "platform/NumberFormat.h"
#include "ui/journal/ChartPaint.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace journalui {

namespace {

using platform::TCanvas;
using platform::TPoint;
using platform::TRect;

// The side margins hold the minute labels on the left and the percent labels on the right; the
// bottom margin holds the cause names written under the bars.
constexpr int leftMargin = 56;
constexpr int rightMargin = 48;
constexpr int topMargin = 16;
constexpr int bottomMargin = 36;
// Grid lines and labels sit at 0, 1/5 … 5/5 of the plot's height, which is 0, 20 … 100 % on the
// right axis.
constexpr int ticks = 5;
constexpr platform::TColor barColor = platform::RGB(0xC0, 0x39, 0x2B);
constexpr platform::TColor currentBarColor = platform::RGB(0xE0, 0x6A, 0x50);
constexpr platform::TColor lineColor = platform::RGB(0x10, 0x24, 0x60);

const platform::NumberPattern& minutesPattern()
{
    // A function-local static, so the pattern is built once, on first use, and then shared by
    // every call.
    static const platform::NumberPattern pattern(QStringLiteral("#,##0.0"));
    return pattern;
}

QString minutesText(double minutes)
{
    return platform::FormatFloat(minutesPattern(), minutes);
}

// An axis of whole minutes needs no decimals.
QString tickText(double minutes)
{
    static const platform::NumberPattern whole(QStringLiteral("#,##0"));
    // With a scale of 10 minutes, the tick at 1/5 is 2, which is whole and gets no decimals; with
    // a scale of 2.5 it is 0.5, which gets one decimal.
    return platform::FormatFloat(minutes == std::floor(minutes) ? whole : minutesPattern(), minutes);
}

QString percentText(double percent)
{
    return platform::FormatFloat(platform::fixedDecimalsPattern(1), percent) + QStringLiteral(" %");
}

double minutesOf(std::int64_t seconds)
{
    return static_cast<double>(seconds) / 60;
}

// The smallest of 1, 2, 2.5 and 5 times a power of ten at or above x: a scale's top that
// divides into readable ticks.
double niceTop(double x)
{
    // The negated test also catches zero, negatives and NaN, each of which gets a top of 1.
    if (!(x > 0))
        return 1;
    // For x = 37, log10 is about 1.57, so power is 10; 10 and 20 fall short, 25 falls short, and
    // 50 is returned. For x = 3, the result is 5.
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (double m : { 1.0, 2.0, 2.5, 5.0, 10.0 })
        if (m * power >= x)
            return m * power;
    return 10 * power;
}

} // namespace

std::vector<journal::Loss> paretoOrder(std::vector<journal::Loss> losses)
{
    // Causes with zero or negative seconds are removed. Ties on seconds fall back to the enum
    // order of the causes, and stable_sort keeps the input order of entries equal in both.
    std::erase_if(losses, [](const journal::Loss& l) { return l.seconds <= 0; });
    std::stable_sort(losses.begin(), losses.end(), [](const journal::Loss& a, const journal::Loss& b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.cause < b.cause;
    });
    return losses;
}

ParetoGeometry layOutPareto(const std::vector<journal::Loss>& losses, QSize size)
{
    ParetoGeometry g;
    g.plot = plotArea(size, leftMargin, topMargin, rightMargin, bottomMargin);
    const std::vector<journal::Loss> ordered = paretoOrder(losses);
    for (const journal::Loss& l : ordered)
        g.totalSeconds += l.seconds;
    // With no lost time the geometry holds only the plot and no bars, and paintPareto then writes
    // its empty-chart message.
    if (ordered.empty() || g.totalSeconds <= 0)
        return g;
    // The scale is taken from the first, biggest cause, so that bar always fits the plot. With
    // 2220 s, which is 37 min, the top is 50 and the bar fills 37/50 of the height.
    g.scaleMinutes = niceTop(minutesOf(ordered.front().seconds));
    // The width is split evenly among the causes. Each edge is rounded from the unrounded slot, so
    // the slots tile the plot without the rounding error building up: a width of 600 with 4 causes
    // gives edges at 0, 150, 300, 450 and 600.
    const double slot = static_cast<double>(g.plot.Width()) / static_cast<double>(ordered.size());
    const double height = static_cast<double>(g.plot.Height());
    std::int64_t running = 0;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        ParetoBar bar;
        bar.loss = ordered[i];
        const auto left = g.plot.Left + static_cast<std::int32_t>(std::lround(slot * static_cast<double>(i)));
        const auto right = g.plot.Left + static_cast<std::int32_t>(std::lround(slot * static_cast<double>(i + 1)));
        // Each side of a bar loses a sixth of its slot, and at least 2: a 150-wide slot leaves a
        // bar 100 wide.
        const std::int32_t gap = std::max(2, (right - left) / 6);
        const auto barHeight
            = static_cast<std::int32_t>(std::lround(minutesOf(bar.loss.seconds) / g.scaleMinutes * height));
        bar.rect = TRect { left + gap, g.plot.Bottom - barHeight, right - gap, g.plot.Bottom };
        running += bar.loss.seconds;
        // The last cause closes the sum exactly: 100 %.
        bar.cumulativePercent = i + 1 == ordered.size()
            ? 100.0
            : 100.0 * static_cast<double>(running) / static_cast<double>(g.totalSeconds);
        // The point sits over the slot's middle. Its height follows the percentage over the full
        // plot height, so the right axis's 0–100 % is independent of the left axis's minute scale.
        bar.cumulativeAt = TPoint { (left + right) / 2,
            g.plot.Bottom - static_cast<std::int32_t>(std::lround(bar.cumulativePercent / 100 * height)) };
        g.bars.push_back(bar);
    }
    return g;
}

QString lossCauseName(journal::LossCause cause)
{
    using journal::LossCause;
    switch (cause) {
    case LossCause::PlannedStoppages:
        return QStringLiteral("Postoje planowane");
    case LossCause::Changeover:
        return QStringLiteral("Przezbrojenie");
    case LossCause::UnplannedStoppages:
        return QStringLiteral("Postoje nieplanowane");
    case LossCause::Breakdowns:
        return QStringLiteral("Awarie");
    case LossCause::UtilisationLoss:
        return QStringLiteral("Strata wykorzystania");
    case LossCause::QualityLoss:
        return QStringLiteral("Strata jakości");
    }
    return {};
}

QString lossText(const journal::Loss& loss, std::int64_t totalSeconds)
{
    const double share
        = totalSeconds > 0 ? 100.0 * static_cast<double>(loss.seconds) / static_cast<double>(totalSeconds) : 0.0;
    const QString runs
        = loss.runs == 1 ? QStringLiteral("w 1 przebiegu") : QStringLiteral("w %1 przebiegach").arg(loss.runs);
    return lossCauseName(loss.cause) + u'\n' + minutesText(minutesOf(loss.seconds)) + QStringLiteral(" min, ")
        + percentText(share) + QStringLiteral(" strat\n") + runs;
}

int paretoBarAt(const ParetoGeometry& g, QPoint at)
{
    // A hit needs x inside the bar itself, not in its gaps, but y may be anywhere in the plot's
    // height, so a point above a short bar still hits it.
    for (std::size_t i = 0; i < g.bars.size(); ++i) {
        const TRect& r = g.bars[i].rect;
        if (at.x() >= r.Left && at.x() < r.Right && at.y() >= g.plot.Top && at.y() < g.plot.Bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void paintPareto(TCanvas& c, QSize size, const ParetoView& view)
{
    const ParetoGeometry g = layOutPareto(view.losses, size);
    const TCanvas::ChangeBatch batch(c);
    clearPicture(c, size);
    prepareText(c);
    const auto height = static_cast<double>(g.plot.Height());
    for (int t = 0; t <= ticks; ++t) {
        const std::int32_t y = g.plot.Bottom - static_cast<std::int32_t>(std::lround(height * t / ticks));
        c.Pen.Color = platform::RGB(0xE4, 0xE6, 0xEA);
        c.Pen.Width = 1;
        c.MoveTo(g.plot.Left, y);
        c.LineTo(g.plot.Right, y);
        // Without bars the grid is drawn but left unlabelled.
        if (!g.bars.empty()) {
            const QString minutes = tickText(g.scaleMinutes * t / ticks);
            c.TextOut(g.plot.Left - 6 - c.TextWidth(minutes), y - c.TextHeight(minutes) / 2, minutes);
            // Integer arithmetic gives exactly 0, 20, 40, 60, 80 and 100.
            const QString percent = QStringLiteral("%1 %").arg(100 * t / ticks);
            c.TextOut(g.plot.Right + 6, y - c.TextHeight(percent) / 2, percent);
        }
    }
    if (!g.bars.empty())
        c.TextOut(4, 0, QStringLiteral("min"));
    c.Pen.Color = axisColor;
    // The frame uses a clear brush, so the grid drawn before it stays visible.
    c.Brush.Style = platform::TBrushStyle::bsClear;
    c.Rectangle(g.plot.Left, g.plot.Top, g.plot.Right, g.plot.Bottom + 1);

    // A message takes precedence even when there are bars to show.
    if (!view.message.isEmpty() || g.bars.empty()) {
        const QString text
            = view.message.isEmpty() ? QStringLiteral("Brak strat w wybranych przebiegach.") : view.message;
        centredText(c, g.plot, text);
        return;
    }
    c.Brush.Style = platform::TBrushStyle::bsSolid;
    for (std::size_t i = 0; i < g.bars.size(); ++i) {
        const ParetoBar& bar = g.bars[i];
        // The value -1 matches no index, so no bar is highlighted.
        c.Brush.Color = static_cast<int>(i) == view.current ? currentBarColor : barColor;
        c.FillRect(bar.rect);
        // The cause's name under its bar, a word a line.
        const QStringList words = lossCauseName(bar.loss.cause).split(u' ');
        std::int32_t y = g.plot.Bottom + 3;
        // The sum is taken in 64 bits, so adding two large 32-bit edges cannot overflow before
        // halving.
        const std::int32_t middle = static_cast<std::int32_t>((std::int64_t { bar.rect.Left } + bar.rect.Right) / 2);
        for (const QString& word : words) {
            c.TextOut(middle - c.TextWidth(word) / 2, y, word);
            y += c.TextHeight(word);
        }
    }
    std::vector<TPoint> line;
    // The line starts at 0 % in the plot's bottom-left corner and ends at the last bar, which is
    // set to exactly 100 %.
    line.push_back({ g.plot.Left, g.plot.Bottom });
    for (const ParetoBar& bar : g.bars)
        line.push_back(bar.cumulativeAt);
    c.Pen.Color = lineColor;
    c.Pen.Width = 2;
    c.Polyline(line);
    c.Brush.Color = lineColor;
    c.Pen.Width = 1;
    // Index 0, the corner origin, gets no dot; each bar's point does.
    for (std::size_t i = 1; i < line.size(); ++i)
        c.Ellipse(line[i].X - 3, line[i].Y - 3, line[i].X + 4, line[i].Y + 4);
}

} // namespace journalui
