/*
 * Paints a report on one page in 1/150-inch units, top to bottom, with a running y that each
 * helper returns under what it drew. First come the title and time over a rule. Below them the
 * inputs table fills the left side while the OEE, its band swatch and the dial fill the right; the
 * lower of the two decides where the red consistency line goes. Then come the results split into
 * two side-by-side tables, the formulas scaled to the width, the chart, and a footer fixed near
 * the page bottom. paintOn scales a device's painter to units, and the returned PageLayout records
 * where the dial and the chart landed.
 */
#include "ui/ReportPainter.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/HtmlMarkup.h"
#include "ui/Fonts.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr int margin = 90;
constexpr int columnGap = 40;
// x where the OEE column on the right starts.
constexpr int rightColumn = 760;
constexpr int textSize = 18;
const QColor rule(0x90, 0x98, 0xA0);
const QColor grey(0x55, 0x5B, 0x63);

// Column widths in units; the unit and the detail start where the previous columns plus an 8-unit
// gap end.
struct Columns {
    int name;
    int value;
    int unit;
    int detail;
};

int heading(QPainter& p, int x, int y, const QString& text)
{
    p.setFont(arial(24, true));
    p.setPen(Qt::black);
    const int h = QFontMetrics(p.font()).height();
    p.drawText(QRect(x, y, 600, h), Qt::AlignLeft | Qt::AlignVCenter, text);
    // Returns the y for what follows: the heading's line height plus an 8-unit gap.
    return y + h + 8;
}

// The rows as a table; returns the y under it.
int table(QPainter& p, int x, int y, const std::vector<Row>& rows, const Columns& c)
{
    const QFont font = arial(textSize);
    const QFontMetrics metrics(font);
    p.setFont(font);
    const int flags = Qt::TextWordWrap | Qt::AlignTop;
    for (const Row& row : rows) {
        const QRect nameBox = metrics.boundingRect(QRect(0, 0, c.name - 10, 1000), flags, row.name);
        // The name wraps inside its column, so a name that wraps to two lines makes the whole row
        // two lines high. Six units of padding are added to every row.
        const int h = std::max(nameBox.height(), metrics.height()) + 6;
        int left = x;
        p.setPen(Qt::black);
        p.drawText(QRect(left, y + 3, c.name - 10, h), flags | Qt::AlignLeft, row.name);
        left += c.name;
        p.setPen(row.color.isValid() ? row.color : QColor(Qt::black));
        // A value in words may take the unit's and the detail's place too.
        const int valueWidth
            = metrics.horizontalAdvance(row.value) > c.value && row.unit.isEmpty() && row.detail.isEmpty()
            ? c.value + 8 + c.unit + c.detail
            : c.value;
        // Right-aligned so the values line up on the value column's right edge.
        p.drawText(QRect(left, y + 3, valueWidth, h), Qt::AlignTop | Qt::AlignRight, row.value);
        // The unit column starts at the same x whether or not the value was widened.
        left += c.value + 8;
        p.setPen(Qt::black);
        p.drawText(QRect(left, y + 3, c.unit, h), Qt::AlignTop | Qt::AlignLeft, row.unit);
        left += c.unit;
        p.setPen(grey);
        p.drawText(QRect(left, y + 3, c.detail, h), Qt::AlignTop | Qt::AlignLeft, row.detail);
        y += h;
        p.setPen(QPen(rule, 1));
        // The rule under each row spans all four columns and the gap.
        p.drawLine(x, y, x + c.name + c.value + 8 + c.unit + c.detail, y);
    }
    return y;
}

} // namespace

PageLayout paintPage(QPainter& p, const Report& r)
{
    PageLayout layout;
    const int right = pageUnits.width() - margin;
    // The painter's state is restored at the end, so the caller's font, pen and transform come
    // back unchanged.
    p.save();
    p.fillRect(QRect(QPoint(0, 0), pageUnits), Qt::white);

    // Title and when the report was made.
    p.setFont(arial(36, true));
    p.setPen(Qt::black);
    const int titleHeight = QFontMetrics(p.font()).height();
    p.drawText(QRect(margin, margin, right - margin, titleHeight), Qt::AlignLeft | Qt::AlignBottom, r.title);
    p.setFont(arial(textSize));
    p.drawText(QRect(margin, margin, right - margin, titleHeight), Qt::AlignRight | Qt::AlignBottom, r.madeAt);
    int y = margin + titleHeight + 10;
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(margin, y, right, y);
    y += 24;

    // Inputs on the left, OEE and its band on the right.
    const int top = y;
    y = heading(p, margin, y, QStringLiteral("Dane wejściowe"));
    y = table(p, margin, y, r.inputs, { 330, 150, 80, 100 });

    int ry = heading(p, rightColumn, top, QStringLiteral("OEE"));
    p.setFont(arial(72, true));
    // The big OEE number is drawn in a darker shade of the band colour, and the swatch beside the
    // words uses the plain colour.
    p.setPen(r.oeeColor.darker(115));
    const int bigHeight = QFontMetrics(p.font()).height();
    p.drawText(QRect(rightColumn, ry, right - rightColumn, bigHeight), Qt::AlignLeft | Qt::AlignVCenter, r.oee);
    ry += bigHeight;
    p.fillRect(QRect(rightColumn, ry + 4, 24, 24), r.oeeColor);
    p.setFont(arial(textSize));
    p.setPen(Qt::black);
    p.drawText(QRect(rightColumn + 34, ry, right - rightColumn - 34, 32), Qt::AlignLeft | Qt::AlignVCenter, r.oeeBand);
    ry += 48;
    // The dial is a square at most 340 units wide, centred in the right column.
    const int dialSide = std::min(right - rightColumn, 340);
    layout.dial = QRect(rightColumn + (right - rightColumn - dialSide) / 2, ry, dialSide, dialSide);
    platform::paintGauge(p, layout.dial, r.dial);
    ry = layout.dial.bottom() + 1;

    // The consistency line as the window writes it: red and bold.
    y = std::max(y, ry) + 20;
    p.setFont(arial(textSize, true));
    p.setPen(Qt::red);
    // "\r\n" becomes "\n" so the two lines break where the window breaks them and also wrap within
    // the page width.
    const QString consistency = QString(r.consistency).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QRect lineBox
        = QFontMetrics(p.font()).boundingRect(QRect(margin, y, right - margin, 1000), Qt::TextWordWrap, consistency);
    p.drawText(lineBox, Qt::TextWordWrap, consistency);
    y = lineBox.bottom() + 24;

    y = heading(p, margin, y, QStringLiteral("Wyniki"));
    const int resultsTop = y;
    const int half = (right - margin - columnGap) / 2;
    // When the count is odd, the left table takes the extra row: 14 results split 7 and 7, and 13
    // split 7 and 6.
    const std::size_t split = (r.results.size() + 1) / 2;
    const std::vector<Row> first(r.results.begin(), r.results.begin() + static_cast<std::ptrdiff_t>(split));
    const std::vector<Row> second(r.results.begin() + static_cast<std::ptrdiff_t>(split), r.results.end());
    // Zero-width unit and detail columns make the value column end each row.
    const int leftBottom = table(p, margin, resultsTop, first, { half - 130, 130, 0, 0 });
    const int rightBottom = table(p, margin + half + columnGap, resultsTop, second, { half - 130, 130, 0, 0 });
    y = std::max(leftBottom, rightBottom) + 24;

    // The formulas in the window's mark-up and colours, scaled up from its pixels.
    y = heading(p, margin, y, QStringLiteral("Wzory"));
    platform::markup::Options options;
    options.font = arial(12);
    options.lineSpacing = 2;
    const platform::markup::Layout formulas = platform::markup::layOut(r.formulas, options);
    // The formulas are scaled to fill the width but never beyond 1.5, and an empty layout keeps k
    // at 1. For example, a layout 1000 wide in 800 units of space gives k 0.8.
    const double k = std::min(1.5, formulas.size.width() > 0 ? double(right - margin) / formulas.size.width() : 1.0);
    p.save();
    p.translate(margin, y);
    p.scale(k, k);
    platform::markup::paint(p, formulas, QPoint(0, 0));
    p.restore();
    y += static_cast<int>(std::ceil(formulas.size.height() * k)) + 24;

    // The chart, drawn by the window's own drawing code as vector shapes, one unit a pixel.
    y = heading(p, margin, y, QStringLiteral("Wykres"));
    // The canvas starts 20 units left of the margin, so the chart's origin at (20, 10) falls on
    // the margin. Its height follows use_cop as chartImage's does.
    layout.chart = QRect(margin - 20, y, 860, r.chart.use_cop ? 150 : 120);
    {
        p.save();
        p.translate(layout.chart.topLeft());
        platform::TCanvas canvas(p, layout.chart.size());
        r.chart.DrawOEE(canvas, 20, 10);
        p.restore();
    }

    p.setFont(arial(14));
    p.setPen(grey);
    // The footer is placed from the page's bottom, not from y, so it stays at the same height
    // whatever the content above takes.
    const int footerTop = pageUnits.height() - margin / 2 - 20;
    p.drawLine(margin, footerTop - 6, right, footerTop - 6);
    p.drawText(QRect(margin, footerTop, right - margin, 24), Qt::AlignLeft | Qt::AlignVCenter, r.footer);
    p.restore();
    return layout;
}

PageLayout paintOn(QPaintDevice& device, const Report& r)
{
    QPainter painter(&device);
    // scaleFor maps page units to the device's pixels, so one call serves a PDF writer, a printer
    // or an image.
    const double s = scaleFor(device);
    painter.scale(s, s);
    return paintPage(painter, r);
}

} // namespace report
