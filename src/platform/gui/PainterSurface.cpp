/*
 * Draws on a QPainter in an area's own pixel coordinates. The constructor saves, translates and
 * clips the painter, and the destructor restores it. Each call clamps its 64-bit coordinates with
 * near into a band around the area and fills shapes with no pen, so edges stay on whole pixels.
 * Lines become the hull of two square stamps, and ellipses an odd-even ring. Text is drawn
 * unhinted but squeezed into its screen-metric cell.
 */
#include "platform/gui/PainterSurface.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>

namespace platform {

namespace {

// Far beyond the area nothing is visible; keeping coordinates near it keeps every
// paint engine's arithmetic well inside its range.
constexpr std::int64_t reach = 1 << 20;

// Clamps to [-reach, extent + reach]: with extent 800, -5000000 becomes -1048576 and 900 stays
// 900.
double near(std::int64_t v, int extent)
{
    return static_cast<double>(std::clamp<std::int64_t>(v, -reach, std::int64_t { extent } + reach));
}

// The convex hull of the points, counter-clockwise (monotone chain).
QPolygonF hull(std::array<QPointF, 8> p)
{
    // Points are sorted by x, then by y, as the monotone chain needs.
    std::sort(p.begin(), p.end(),
        [](const QPointF& a, const QPointF& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::array<QPointF, 16> h;
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Lower chain: a point making a clockwise or straight turn is popped, so collinear points
        // don't stay on the hull.
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // Upper chain, walking back from the second-to-last point. t keeps the finished lower chain
    // from being popped.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The chain ends on its first point again, so that repeat is dropped.
    return QPolygonF(QList<QPointF>(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(k > 1 ? k - 1 : k)));
}

} // namespace

PainterSurface::PainterSurface(QPainter& painter, QSize size, QPointF offset)
    : painter_(painter)
    , size_(size)
{
    painter_.save();
    painter_.translate(offset);
    painter_.setClipRect(QRect(QPoint(0, 0), size_), painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Shapes are only filled. text() sets a pen and clears it again afterwards.
    painter_.setPen(Qt::NoPen);
}

PainterSurface::~PainterSurface()
{
    painter_.restore();
}

void PainterSurface::fill(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, QRgb rgb)
{
    // An empty or inverted span, such as x0 = x1 = 5, draws nothing.
    if (x0 >= x1 || y0 >= y1)
        return;
    const double l = near(x0, size_.width()), t = near(y0, size_.height());
    const double r = near(x1, size_.width()), b = near(y1, size_.height());
    painter_.fillRect(QRectF(l, t, r - l, b - t), QColor(rgb));
}

void PainterSurface::segment(
    std::int64_t fromX, std::int64_t fromY, std::int64_t lastX, std::int64_t lastY, QRgb rgb, std::int32_t width)
{
    // Width 3 gives before 1 and after 2: columns x-1 to x+1. Width 4 gives before 1 and after 3:
    // four columns. Width 1 covers just the pixel.
    const std::int64_t before = (width - 1) / 2, after = width / 2 + 1;
    std::array<QPointF, 8> corners;
    std::size_t i = 0;
    // The four corners of each end's square fill the eight points the hull takes.
    for (const auto& [x, y] : { std::pair { fromX, fromY }, std::pair { lastX, lastY } }) {
        const double l = near(x - before, size_.width()), r = near(x + after, size_.width());
        const double t = near(y - before, size_.height()), b = near(y + after, size_.height());
        corners[i++] = { l, t };
        corners[i++] = { r, t };
        corners[i++] = { r, b };
        corners[i++] = { l, b };
    }
    painter_.setBrush(QColor(rgb));
    painter_.drawPolygon(hull(corners));
}

void PainterSurface::ellipse(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
    std::int32_t penWidth, QRgb pen, std::optional<QRgb> brush)
{
    // Only the corner is clamped; width and height are used as given.
    const QRectF outer(
        near(left, size_.width()), near(top, size_.height()), static_cast<double>(width), static_cast<double>(height));
    // When the outline is at least half the box wide, inner is invalid, and the whole ellipse is
    // filled with the pen colour and no brush.
    const QRectF inner = outer.adjusted(penWidth, penWidth, -penWidth, -penWidth);
    QPainterPath ring;
    // Odd-even fill leaves the inner ellipse out, so the ring drawn after the brush doesn't cover
    // it.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(outer);
    if (inner.isValid()) {
        ring.addEllipse(inner);
        if (brush)
            painter_.fillPath(
                [&] {
                    QPainterPath p;
                    p.addEllipse(inner);
                    return p;
                }(),
                QColor(*brush));
    }
    painter_.fillPath(ring, QColor(pen));
}

void PainterSurface::text(std::int64_t x, std::int64_t y, const QString& text, const QFont& screenFont, QRgb color,
    std::optional<QRgb> background)
{
    // The cell is the screen's, so the layout matches; the glyphs keep the typeface's own
    // advances (hinted ones, rounded to screen pixels, would open gaps inside words on paper).
    const QFontMetrics metrics(screenFont);
    QFont font = screenFont;
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    const double l = near(x, size_.width()), t = near(y, size_.height());
    // The cell is the screen font's advance in whole pixels. It also bounds the background fill.
    const int cell = metrics.horizontalAdvance(text);
    if (background)
        painter_.fillRect(QRectF(l, t, cell, metrics.height()), QColor(*background));
    painter_.setFont(font);
    painter_.setPen(QColor(color));
    // Where the typeface's advances add up to more than the cell, the text is condensed to
    // the cell, so that it never runs into the frame or the text the layout put beside it.
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // Text is only condensed: a natural width at or under the cell, or a zero-width cell, is drawn
    // unscaled.
    if (natural > cell && cell > 0) {
        painter_.save();
        painter_.translate(l, t + metrics.ascent());
        // A cell of 100 and a natural width of 110 give a horizontal scale of about 0.91 from the
        // baseline start.
        painter_.scale(cell / natural, 1);
        painter_.drawText(QPointF(0, 0), text);
        painter_.restore();
    } else {
        painter_.drawText(QPointF(l, t + metrics.ascent()), text);
    }
    // Later shapes rely on having no pen.
    painter_.setPen(Qt::NoPen);
}

void PainterSurface::image(
    std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, const QImage& picture)
{
    // As in ellipse, only the corner is clamped, and the image is scaled into width by height.
    painter_.drawImage(QRectF(near(left, size_.width()), near(top, size_.height()), static_cast<double>(width),
                           static_cast<double>(height)),
        picture);
}

} // namespace platform
