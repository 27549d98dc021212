#pragma once

#include <QFont>
#include <QPainter>
#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

class QImage;

namespace platform {

// Where a painter-backed canvas draws: the area (0, 0)-(size) of a painter's coordinates,
// in device pixels of the canvas (its origin already applied). Every shape is a vector
// shape on whole-pixel edges, so the picture stays sharp under any scale and, at the
// identity scale without antialiasing, covers the pixels an image canvas would.
class PainterSurface {
public:
    // Saves the painter's state, moves its origin by offset and clips it to the area
    // (within any clip it already has); the destructor restores it.
    PainterSurface(QPainter& painter, QSize size, QPointF offset = {});
    ~PainterSurface();
    PainterSurface(const PainterSurface&) = delete;
    PainterSurface& operator=(const PainterSurface&) = delete;

    QSize size() const { return size_; }
    QPainter& painter() { return painter_; }

    // Columns x0..x1-1 of rows y0..y1-1; nothing when the span is empty.
    void fill(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, QRgb rgb);
    // A line from the first to the last pixel drawn, each stamped with a square `width`
    // pixels wide centred on it: the hull of the first and the last stamp.
    void segment(
        std::int64_t fromX, std::int64_t fromY, std::int64_t lastX, std::int64_t lastY, QRgb rgb, std::int32_t width);
    // The ellipse inscribed in the box, its outline `penWidth` pixels wide.
    void ellipse(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, std::int32_t penWidth,
        QRgb pen, std::optional<QRgb> brush);
    // The text with its cell's top-left corner at (x, y); the cell is first filled with
    // `background` when one is given.
    void text(std::int64_t x, std::int64_t y, const QString& text, const QFont& font, QRgb color,
        std::optional<QRgb> background);
    void image(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, const QImage& picture);

private:
    QPainter& painter_;
    QSize size_;
};

} // namespace platform
