#pragma once

#include "platform/gui/Color.h"
#include "platform/gui/Rect.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QPainter;

namespace platform {

class PainterSurface;
class TBitmap;
class TJPEGImage;

enum class TBrushStyle { bsSolid, bsClear };

// Transparent text draws only the glyphs; opaque text first fills its cell with the brush.
enum class TTextBackground { Opaque, Transparent };

struct TPen {
    TColor Color = clBlack;
    std::int32_t Width = 1; // values below 1 draw as 1
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TFont {
    QString Name = QStringLiteral("Arial");
    std::int32_t Size = 8; // points
    TColor Color = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    // Sized in pixels as Windows does at 96 DPI, so the text never depends on the screen.
    QFont toQFont() const;
};

// Drawing on an image with the pixel rules of the original platform: aliased, integer
// coordinates, right and bottom edges excluded, lines without their end point.
// Everything outside the image is clipped.
class TCanvas {
public:
    // The canvas draws on target, which must outlive it.
    explicit TCanvas(QImage& target);
    // Draws through painter on any device (a PDF page, a printer, an image), in logical
    // pixels: the canvas covers (0, 0)-(size) of the painter's current coordinates and
    // draws nothing outside. Shapes are vector shapes on whole-pixel edges and texts real
    // text, so they stay sharp under any scale the painter applies; at the identity scale
    // on an image without antialiasing shapes cover the pixels an image canvas would (texts
    // keep the typeface's own advances, so their glyphs may fall a pixel apart). Pixels
    // cannot be read back (every point reads as outside). The painter must outlive the
    // canvas, which restores the painter's state when it ends.
    TCanvas(QPainter& painter, QSize size);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TTextBackground TextBackground = TTextBackground::Opaque;

    // The logical point that lands on the image's top-left pixel; (0, 0) unless set.
    void SetOrigin(std::int32_t x, std::int32_t y);
    // The image's area in logical coordinates.
    TRect ClipRect() const;

    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    void MoveTo(std::int32_t x, std::int32_t y);
    void LineTo(std::int32_t x, std::int32_t y);
    TPoint PenPos() const { return penPos_; }
    void Polyline(std::span<const TPoint> points);

    // 0xFFFFFFFF for a point outside the image.
    TColor Pixels(std::int32_t x, std::int32_t y) const;
    void SetPixels(std::int32_t x, std::int32_t y, TColor color);

    void TextOut(std::int32_t x, std::int32_t y, const QString& text);
    std::int32_t TextHeight(const QString& text) const;
    std::int32_t TextWidth(const QString& text) const;

    // Copies the picture into r, scaled to its size (pixel for pixel when the sizes match).
    void StretchDraw(const TRect& r, const QImage& picture);
    void StretchDraw(const TRect& r, const TBitmap& picture);
    void StretchDraw(const TRect& r, const TJPEGImage& picture);

    bool DrawsOnPainter() const { return surface_ != nullptr; }
    // The format of the image drawn on; QImage::Format_Invalid for a painter-backed canvas.
    QImage::Format ImageFormat() const { return surface_ ? QImage::Format_Invalid : image_.format(); }
    // For a painter-backed canvas, a canvas on the same painter whose logical (0, 0) lies
    // at r's top-left corner and which draws only inside r and this canvas's area; null
    // for an image canvas. This canvas must not draw while the returned one lives.
    std::unique_ptr<TCanvas> PainterCanvasOver(const TRect& r);

    // Called after every operation that may have changed pixels.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // While one lives, the change callback is held back, and called once at its end when
    // anything changed: a drawing of many operations announces itself once.
    class ChangeBatch {
    public:
        explicit ChangeBatch(TCanvas& canvas);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        TCanvas& canvas_;
    };

private:
    explicit TCanvas(std::unique_ptr<PainterSurface> surface);
    void changed() const;
    void fillDeviceRect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, QRgb rgb);
    void drawSegment(TPoint from, TPoint to, QRgb rgb, std::int32_t width);
    std::int64_t deviceX(std::int32_t x) const { return std::int64_t { x } - originX_; }
    std::int64_t deviceY(std::int32_t y) const { return std::int64_t { y } - originY_; }
    std::int32_t penWidth() const { return Pen.Width < 1 ? 1 : Pen.Width; }

    QImage noImage_; // the target of a painter-backed canvas's image_, never drawn on
    QImage& image_;
    std::unique_ptr<PainterSurface> surface_;
    std::int32_t originX_ = 0;
    std::int32_t originY_ = 0;
    TPoint penPos_;
    std::function<void()> onChange_;
    int batches_ = 0;
    mutable bool changedInBatch_ = false;
};

} // namespace platform
