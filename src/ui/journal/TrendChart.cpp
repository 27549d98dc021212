/*
 * Lays out and paints the journal's OEE trend on a platform canvas, and finds and describes a
 * point of it. readTrend fetches the points from the store, trendTop picks the scale, and
 * layOutTrend turns the point count, picture size and scale into a TrendGeometry of point centres
 * and coloured bands. paintTrend runs those steps in turn and draws the bands, grid, frame, date
 * labels, the current point's line, the series and the legend. trendPointAt and trendPointText use
 * the same geometry and points, so a point is hit where it was drawn as long as both get the same
 * count, size and top.
 */
#include "ui/journal/TrendChart.h"

#include "platform/gui/SmoothGauge.h"
#include "ui/journal/ChartPaint.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace journalui {

namespace {

using platform::TCanvas;
using platform::TColor;
using platform::TPoint;
using platform::TRect;

// Pixels kept free around the plot: the left holds the percentage labels, the top the note and the
// legend, the bottom the date ticks and labels.
constexpr int leftMargin = 48;
constexpr int rightMargin = 14;
constexpr int topMargin = 24;
constexpr int bottomMargin = 30;
// The radius of an OEE marker; the current point's marker is two pixels larger.
constexpr int markerRadius = 3;
// Markers only while they stand apart; a dense trend is its line.
constexpr int markerSpacing = 9;

// Single runs and points without a group show day and month; a group holding 'W' shows its text
// from the 'W' on, a seven-character group shows month and year, and any other group shows the day
// and month of its first date.
QString axisLabel(const journal::TrendPoint& p)
{
    const QString& group = p.figures.group;
    if (p.runId != 0 || group.isEmpty())
        return p.firstDate.toString(QStringLiteral("dd.MM"));
    if (group.contains(u'W'))
        return group.mid(group.indexOf(u'W'));
    if (group.size() == 7)
        return p.firstDate.toString(QStringLiteral("MM.yyyy"));
    return p.firstDate.toString(QStringLiteral("dd.MM"));
}

// A one-day point is named as that day; otherwise it is a week when the group holds 'W' and a
// month in every other case, with its first and last dates in ISO form.
QString periodWords(const journal::TrendPoint& p)
{
    const QString first = p.firstDate.toString(Qt::ISODate);
    const QString last = p.lastDate.toString(Qt::ISODate);
    const QString& group = p.figures.group;
    if (p.firstDate == p.lastDate)
        return QStringLiteral("Dzień ") + first;
    if (group.contains(u'W'))
        return QStringLiteral("Tydzień %1 (%2 – %3)").arg(group, first, last);
    return QStringLiteral("Miesiąc %1 (%2 – %3)").arg(group, first, last);
}

// Chooses the Polish plural for n runs: 1 takes the singular, endings 2 to 4 outside 12 to 14 take
// the second form, and the rest take the third. 22 gives ones 2 and tens 22, so "przebiegi", while
// 12 and 0 give "przebiegów".
QString runsWord(std::int64_t n)
{
    const std::int64_t tens = n % 100, ones = n % 10;
    if (n == 1)
        return QStringLiteral("przebieg");
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("przebiegi");
    return QStringLiteral("przebiegów");
}

// Draws one series as polylines broken wherever its value is not finite, so a gap in the data is a
// gap in the line, and a finite point alone between gaps makes no line. Only OEE is drawn three
// pixels wide and gets markers.
void drawSeries(TCanvas& c, const TrendGeometry& g, const TrendView& view, TrendSeries s)
{
    const bool main = s == TrendSeries::Oee;
    c.Pen.Color = seriesColor(s);
    c.Pen.Width = main ? 3 : 1;
    std::vector<TPoint> run;
    const auto flush = [&] {
        if (run.size() > 1)
            c.Polyline(run);
        run.clear();
    };
    for (std::size_t i = 0; i < view.points.size(); ++i) {
        const double v = seriesValue(view.points[i], s);
        if (!std::isfinite(v)) {
            flush();
            continue;
        }
        run.push_back({ g.x[i], g.yOf(v) });
    }
    flush();
    if (!main)
        return;
    // Markers are drawn for a single point, or when neighbouring centres lie at least
    // markerSpacing apart; with a step of 8 only the current point is marked.
    const bool markers = view.points.size() == 1 || (g.x.size() > 1 && g.x[1] - g.x[0] >= markerSpacing);
    c.Pen.Width = 1;
    c.Brush.Color = seriesColor(s);
    c.Brush.Style = platform::TBrushStyle::bsSolid;
    for (std::size_t i = 0; i < view.points.size(); ++i) {
        const double v = seriesValue(view.points[i], s);
        if (!std::isfinite(v))
            continue;
        const std::int32_t x = g.x[i], y = g.yOf(v);
        const bool current = static_cast<int>(i) == view.current;
        if (!markers && !current)
            continue;
        // The current point is marked larger, and it is marked even when the other markers are
        // left out.
        const int r = current ? markerRadius + 2 : markerRadius;
        c.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
    }
}

// The shown series' names with their lines, ending at `right`.
void legend(TCanvas& c, std::int32_t right, std::int32_t y, const TrendView& view)
{
    // Walks the series backwards from the right edge, so they read left to right in their declared
    // order. Each name is right-aligned at x, its 16-pixel sample line starts 22 pixels left of
    // the name, and 12 more pixels separate it from the next entry.
    const std::int32_t mid = y + c.TextHeight(QStringLiteral("0")) / 2;
    std::int32_t x = right;
    for (auto s = trendSeries.rbegin(); s != trendSeries.rend(); ++s) {
        if (!view.shown[static_cast<std::size_t>(*s)])
            continue;
        const QString name = seriesName(*s);
        x -= c.TextWidth(name);
        c.TextOut(x, y, name);
        x -= 22;
        c.Pen.Color = seriesColor(*s);
        c.Pen.Width = *s == TrendSeries::Oee ? 3 : 1;
        c.MoveTo(x, mid);
        c.LineTo(x + 16, mid);
        x -= 12;
    }
}

} // namespace

// Scales a percentage to the plot's height from its bottom, clamped to 0..top; a top that is not
// positive or a value that is not finite lands on the bottom. With top 100 and a plot 200 pixels
// high, 50 % gives Bottom − 100 and 130 % gives Bottom − 200.
std::int32_t TrendGeometry::yOf(double percent) const
{
    if (!(top > 0) || !std::isfinite(percent))
        return plot.Bottom;
    const double f = std::clamp(percent / top, 0.0, 1.0);
    return plot.Bottom - static_cast<std::int32_t>(std::lround(f * static_cast<double>(plot.Height())));
}

// Takes the largest finite value of the shown series, at least 100, rounded up to a multiple of 20
// and capped at 300. A highest value of 137 gives ceil(6.85) × 20 = 140; 410 gives 300, and yOf
// then clamps the higher values to the top.
double trendTop(const TrendView& view)
{
    double most = 100;
    for (const journal::TrendPoint& p : view.points)
        for (TrendSeries s : trendSeries)
            if (view.shown[static_cast<std::size_t>(s)] && std::isfinite(seriesValue(p, s)))
                most = std::max(most, seriesValue(p, s));
    return std::min(300.0, std::ceil(most / 20) * 20);
}

// Each point gets a slot of plot width / count and sits at its slot's middle, rounded down: a
// 400-pixel plot with 4 points puts them at Left + 50, 150, 250 and 350. With no points, x stays
// empty.
TrendGeometry layOutTrend(std::size_t count, QSize size, double top)
{
    TrendGeometry g;
    g.top = top > 0 ? top : 100;
    g.plot = plotArea(size, leftMargin, topMargin, rightMargin, bottomMargin);
    const double step = count > 0 ? static_cast<double>(g.plot.Width()) / static_cast<double>(count) : 0;
    g.x.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        g.x.push_back(g.plot.Left + static_cast<std::int32_t>(std::floor(step * (static_cast<double>(i) + 0.5))));
    // The bands reuse the gauge face's zone limits, so the background zones match the dial's;
    // their edges run from 0 through the two limits to the scale's top.
    const platform::TGaugeFace dial;
    const double edges[] = { 0, dial.zoneLow, dial.zoneHigh, g.top };
    for (int i = 0; i < 3; ++i) {
        TrendBand b;
        b.from = edges[i];
        // `to` never falls below `from`, so a band whose next edge lies lower is empty, and yOf
        // clamps both edges to the plot.
        b.to = std::max(edges[i], edges[i + 1]);
        b.rect = TRect { g.plot.Left, g.yOf(b.to), g.plot.Right, g.yOf(b.from) };
        // Each band takes the dial's colour for its middle percentage, tinted.
        b.color = tint(dial.zoneColor((b.from + b.to) / 2));
        g.bands.push_back(b);
    }
    return g;
}

double seriesValue(const journal::TrendPoint& point, TrendSeries series)
{
    const journal::RollUp& f = point.figures;
    switch (series) {
    case TrendSeries::Oee:
        return f.oeePercent;
    case TrendSeries::Availability:
        return f.availabilityPercent;
    case TrendSeries::Utilisation:
        return f.utilisationPercent;
    case TrendSeries::Quality:
        return f.qualityPercent;
    }
    // Reached only by a value outside the four enumerators.
    return 0;
}

QString seriesName(TrendSeries series)
{
    switch (series) {
    case TrendSeries::Oee:
        return QStringLiteral("OEE");
    case TrendSeries::Availability:
        return QStringLiteral("Dostępność");
    case TrendSeries::Utilisation:
        return QStringLiteral("Wykorzystanie");
    case TrendSeries::Quality:
        return QStringLiteral("Jakość");
    }
    return {};
}

TColor seriesColor(TrendSeries series)
{
    switch (series) {
    case TrendSeries::Oee:
        return platform::RGB(0x10, 0x24, 0x60);
    case TrendSeries::Availability:
        return platform::RGB(0x00, 0x66, 0xCC);
    case TrendSeries::Utilisation:
        return platform::RGB(0xA0, 0x50, 0x00);
    case TrendSeries::Quality:
        return platform::RGB(0x80, 0x20, 0xA0);
    }
    return platform::clBlack;
}

// Returns -1 for no points or outside the plot's rows. The catch distance is half a step rounded
// up, at least 1, and the whole plot width for a single point; min_element keeps the earlier of
// two equally near points. With centres 100 apart, half is 50, so a position 51 pixels beyond the
// last centre finds nothing.
int trendPointAt(const TrendGeometry& g, QPoint at)
{
    if (g.x.empty() || at.y() < g.plot.Top || at.y() >= g.plot.Bottom)
        return -1;
    const std::int32_t half = g.x.size() > 1 ? std::max(1, (g.x[1] - g.x[0] + 1) / 2) : g.plot.Right - g.plot.Left;
    const auto nearest = std::min_element(g.x.begin(), g.x.end(),
        [&](std::int32_t a, std::int32_t b) { return std::abs(a - at.x()) < std::abs(b - at.x()); });
    if (std::abs(*nearest - at.x()) > half)
        return -1;
    return static_cast<int>(nearest - g.x.begin());
}

// A single run is headed by its date and start time, a group by its period and run count. Line and
// shift read "różne" when a group has none, while a single run shows them as they are, even when
// empty. The four figures follow as their prepared texts.
QString trendPointText(const journal::TrendPoint& p)
{
    const journal::RollUp& f = p.figures;
    QStringList head;
    if (p.runId != 0) {
        head << p.firstDate.toString(Qt::ISODate) + u' ' + p.start.toString(QStringLiteral("HH:mm"));
    } else {
        head << periodWords(p);
        head << QStringLiteral("%1 %2").arg(f.runs).arg(runsWord(f.runs));
    }
    const QString several = QStringLiteral("różne");
    head << QStringLiteral("linia: ") + (p.line.isEmpty() && p.runId == 0 ? several : p.line);
    head << QStringLiteral("zmiana: ") + (p.shift.isEmpty() && p.runId == 0 ? several : p.shift);
    QStringList lines { head.join(QStringLiteral(", ")) };
    lines << QStringLiteral("OEE: ") + f.oeeText;
    lines << QStringLiteral("Dostępność: ") + f.availabilityText;
    lines << QStringLiteral("Wykorzystanie: ") + f.utilisationText;
    lines << QStringLiteral("Jakość: ") + f.qualityText;
    return lines.join(u'\n');
}

TrendView readTrend(journal::Store& store, const journal::Filter& filter, journal::Grouping grouping, int maxRuns)
{
    // One run more than shown tells whether there are more.
    TrendView view;
    view.points = store.trend(filter, grouping, maxRuns + 1);
    // Only a trend of single runs, told by the first point's run id, is cut, and it keeps the last
    // maxRuns points, the newest in time order; grouped points are shown in full.
    if (view.points.size() > static_cast<std::size_t>(maxRuns) && view.points.front().runId != 0) {
        view.points.erase(view.points.begin(), view.points.end() - maxRuns);
        view.note = QStringLiteral("Pokazano %1 najnowszych przebiegów").arg(maxRuns);
    }
    return view;
}

void paintTrend(TCanvas& c, QSize size, const TrendView& view)
{
    // The geometry is recomputed from the view on each paint, so hit testing with trendPointAt
    // needs layOutTrend with the same count, size and trendTop.
    const TrendGeometry g = layOutTrend(view.points.size(), size, trendTop(view));
    const TCanvas::ChangeBatch batch(c);
    clearPicture(c, size);
    for (const TrendBand& b : g.bands) {
        c.Brush.Color = b.color;
        c.FillRect(b.rect);
    }
    prepareText(c);
    // Grid lines every 20 %, or every 50 % when the top exceeds 150: a top of 140 gives eight
    // lines from 0 to 140, and a top of 300 gives seven lines.
    const int step = g.top > 150 ? 50 : 20;
    for (int v = 0; v <= static_cast<int>(g.top); v += step) {
        const std::int32_t y = g.yOf(v);
        c.Pen.Color = gridColor;
        c.Pen.Width = 1;
        c.MoveTo(g.plot.Left, y);
        c.LineTo(g.plot.Right, y);
        const QString label = QStringLiteral("%1 %").arg(v);
        c.TextOut(g.plot.Left - 6 - c.TextWidth(label), y - c.TextHeight(label) / 2, label);
    }
    c.Pen.Color = axisColor;
    c.Brush.Style = platform::TBrushStyle::bsClear;
    c.Rectangle(g.plot.Left, g.plot.Top, g.plot.Right, g.plot.Bottom + 1);

    // A message, or no points, replaces everything after the frame, so the note, labels, series
    // and legend are left out.
    if (!view.message.isEmpty() || view.points.empty()) {
        const QString text = view.message.isEmpty() ? QStringLiteral("Brak przebiegów do pokazania.") : view.message;
        centredText(c, g.plot, text);
        return;
    }
    if (!view.note.isEmpty())
        c.TextOut(g.plot.Left, (topMargin - c.TextHeight(view.note)) / 2, view.note);

    // Date labels under the points, as many as fit side by side.
    const std::int32_t labelWidth = c.TextWidth(QStringLiteral("00.0000")) + 10;
    // Labels go on every n-th point, n being labelWidth / step + 1, so neighbouring labels stand
    // at least labelWidth apart: a 60-pixel label over a 25-pixel step labels every third point.
    const std::size_t every = g.x.size() > 1
        ? static_cast<std::size_t>(std::max<std::int32_t>(1, labelWidth / std::max(1, g.x[1] - g.x[0]) + 1))
        : 1;
    for (std::size_t i = 0; i < view.points.size(); i += every) {
        const QString label = axisLabel(view.points[i]);
        c.Pen.Color = axisColor;
        c.MoveTo(g.x[i], g.plot.Bottom);
        c.LineTo(g.x[i], g.plot.Bottom + 4);
        c.TextOut(g.x[i] - c.TextWidth(label) / 2, g.plot.Bottom + 6, label);
    }

    // The current point's vertical line is drawn only for an index inside the points.
    if (view.current >= 0 && view.current < static_cast<int>(g.x.size())) {
        c.Pen.Color = axisColor;
        c.Pen.Width = 1;
        c.MoveTo(g.x[static_cast<std::size_t>(view.current)], g.plot.Top + 1);
        c.LineTo(g.x[static_cast<std::size_t>(view.current)], g.plot.Bottom);
    }
    // The thin lines under the OEE line, which stays on top.
    for (TrendSeries s :
        { TrendSeries::Quality, TrendSeries::Utilisation, TrendSeries::Availability, TrendSeries::Oee })
        if (view.shown[static_cast<std::size_t>(s)])
            drawSeries(c, g, view, s);
    // The legend ends at the right margin and sits, like the note, centred in the top margin.
    legend(c, size.width() - rightMargin, (topMargin - c.TextHeight(QStringLiteral("0"))) / 2, view);
}

} // namespace journalui
