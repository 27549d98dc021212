#include "util/TmyGraph.h"

#include "platform/Numbers.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/EllipseRows.h"
#include "platform/gui/PixelFill.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

using platform::TColor;
using platform::TRect;

namespace {

using platform::extended;

struct Channels {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
};

Channels channelsOf(TColor c)
{
    return { platform::GetRValue(c), platform::GetGValue(c), platform::GetBValue(c) };
}

std::uint8_t channel(std::int64_t v)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

std::int32_t clip32(std::int64_t v)
{
    return platform::saturate32(v);
}

// The colour of step i of a progression from one colour to another in n steps, the
// increments per step kept in single precision.
class StepColours {
public:
    StepColours(Channels from, Channels delta, std::int64_t n)
        : from_(from)
        , kR_(platform::single(platform::floatDiv(delta.r, static_cast<extended>(n))))
        , kG_(platform::single(platform::floatDiv(delta.g, static_cast<extended>(n))))
        , kB_(platform::single(platform::floatDiv(delta.b, static_cast<extended>(n))))
    {
    }

    TColor truncated(std::int64_t i) const
    {
        return platform::RGB(channel(platform::Trunc(from_.r + i * extended { kR_ })),
            channel(platform::Trunc(from_.g + i * extended { kG_ })),
            channel(platform::Trunc(from_.b + i * extended { kB_ })));
    }

    // i may be a half step (the diagonal styles).
    TColor rounded(extended i) const
    {
        return platform::RGB(channel(from_.r + platform::Round(i * kR_)), channel(from_.g + platform::Round(i * kG_)),
            channel(from_.b + platform::Round(i * kB_)));
    }

private:
    Channels from_;
    float kR_;
    float kG_;
    float kB_;
};

// A row of an image covered by a shape: columns [left, right), empty when left >= right.
struct Span {
    std::int64_t left = 0;
    std::int64_t right = 0;
};

// The pixels of the gradient's own off-screen bitmap (32 bits a pixel), for the styles
// that paint many nested shapes: each shape writes only what the next smaller one will not
// cover, so every pixel ends with the colour of the smallest shape covering it, as when
// each shape is painted whole.
class Picture {
public:
    explicit Picture(platform::TBitmap& bitmap)
        : width_(bitmap.Width())
    {
        const TRect area = bitmap.Canvas().ClipRect();
        originX_ = area.Left;
        originY_ = area.Top;
        rows_.reserve(static_cast<std::size_t>(bitmap.Height()));
        for (std::int32_t y = 0; y < bitmap.Height(); ++y)
            rows_.push_back(reinterpret_cast<QRgb*>(bitmap.ScanLine(y)));
    }

    std::int32_t rows() const { return static_cast<std::int32_t>(rows_.size()); }
    std::int64_t originX() const { return originX_; }
    std::int64_t originY() const { return originY_; }

    // Paints, in device coordinates, the part of row y's `outer` span outside `inner`.
    void ring(std::int32_t y, Span outer, Span inner, TColor color) const
    {
        if (outer.left >= outer.right)
            return;
        if (inner.left >= inner.right)
            inner = { outer.right, outer.right };
        const QRgb pixel = 0xFF000000u | platform::toQRgb(color);
        fill(y, outer.left, std::min(outer.right, inner.left), pixel);
        fill(y, std::max(outer.left, inner.right), outer.right, pixel);
    }

private:
    void fill(std::int32_t y, std::int64_t x0, std::int64_t x1, QRgb pixel) const
    {
        x0 = std::max<std::int64_t>(x0, 0);
        x1 = std::min<std::int64_t>(x1, width_);
        if (x0 >= x1)
            return;
        QRgb* const row = rows_[static_cast<std::size_t>(y)];
        platform::fillPixels(row + x0, row + x1, pixel);
    }

    std::int32_t width_;
    std::vector<QRgb*> rows_;
    std::int64_t originX_ = 0;
    std::int64_t originY_ = 0;
};

// The row spans, in device coordinates, of the filled ellipse the canvas draws in the box
// (x1, y1)-(x2, y2).
void ellipseSpans(const Picture& picture, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
    std::vector<Span>& spans)
{
    spans.assign(static_cast<std::size_t>(picture.rows()), Span {});
    const std::int64_t left = std::min(x1, x2) - picture.originX(), top = std::min(y1, y2) - picture.originY();
    const std::int64_t w = std::int64_t { std::max(x1, x2) } - std::min(x1, x2);
    const std::int64_t h = std::int64_t { std::max(y1, y2) } - std::min(y1, y2);
    if (w == 0 || h == 0)
        return;
    const std::int64_t from = std::max<std::int64_t>(0, top), to = std::min<std::int64_t>(picture.rows(), top + h);
    if (from >= to)
        return;
    // Row i and row h - 1 - i share their gap, so each is computed once.
    const auto mirror = [h](std::int64_t i) { return std::min(i, h - 1 - i); };
    const std::int64_t lowest = std::min(mirror(from - top), mirror(to - 1 - top));
    std::vector<std::int64_t> gaps(static_cast<std::size_t>(to - from), -1);
    for (std::int64_t y = from; y < to; ++y) {
        const std::int64_t m = mirror(y - top);
        std::int64_t& gap = gaps[static_cast<std::size_t>(m - lowest)];
        if (gap < 0)
            gap = platform::EllipseRowGap(m, w, h);
        if (gap != w)
            spans[static_cast<std::size_t>(y)] = { left + gap, left + w - gap };
    }
}

// Draws one style on a canvas whose logical area is (0, 0)-(W, H): the off-screen picture's
// own canvas, whose pixels the nested shapes write directly, or a painter's canvas (no
// picture), where they are drawn as vector shapes.
class GradientPainter {
public:
    GradientPainter(
        platform::TCanvas& canvas, platform::TBitmap* picture, std::int32_t w, std::int32_t h, TColor c1, TColor c2)
        : picture_(picture)
        , cv_(canvas)
        , w_(w)
        , h_(h)
        , c1_(c1)
        , c2_(c2)
        , from_(channelsOf(c1))
    {
        const Channels to = channelsOf(c2);
        delta_ = { to.r - from_.r, to.g - from_.g, to.b - from_.b };
        s_ = std::max({ std::abs(delta_.r), std::abs(delta_.g), std::abs(delta_.b) });
        if (s_ == 0)
            s_ = 1;
        cx_ = w_ / 2;
        cy_ = h_ / 2;
        cv_.Pen.Width = 1;
        cv_.Brush.Style = platform::TBrushStyle::bsSolid;
    }

    void draw(TGradientStyle style)
    {
        switch (style) {
        case TGradientStyle::gsHorizontal1:
            bands(false);
            break;
        case TGradientStyle::gsVertical1:
            bands(true);
            break;
        case TGradientStyle::gsHorizontal2:
            mirroredAboutMiddle(false);
            break;
        case TGradientStyle::gsVertical2:
            mirroredAboutMiddle(true);
            break;
        case TGradientStyle::gsHorizontal3:
            mirroredAboutThird(false);
            break;
        case TGradientStyle::gsVertical3:
            mirroredAboutThird(true);
            break;
        case TGradientStyle::gsElliptic1:
            ellipses(extended(w_) / s_ / 2, extended(h_) / s_ / 2);
            break;
        case TGradientStyle::gsElliptic2:
            ellipses(extended(w_) / s_ * 0.695L, extended(h_) / s_ * 0.695L);
            break;
        case TGradientStyle::gsElliptic3:
            cx_ = cx_ - w_ / 4 + 1;
            cy_ = cy_ - h_ / 4 + 1;
            ellipses(extended(w_) / s_ * 0.82L, extended(h_) / s_ * 0.82L);
            break;
        case TGradientStyle::gsRectangle:
            rectangles();
            break;
        case TGradientStyle::gsDiamond1:
            diamonds(false);
            break;
        case TGradientStyle::gsDiamond2:
            diamonds(true);
            break;
        case TGradientStyle::gsTopLeft:
            diagonal(false);
            break;
        case TGradientStyle::gsTopRight:
            diagonal(true);
            break;
        }
    }

private:
    void pen(TColor c) { cv_.Pen.Color = c; }
    void penAndBrush(TColor c) { cv_.Pen.Color = cv_.Brush.Color = c; }

    void line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
    {
        cv_.MoveTo(clip32(x1), clip32(y1));
        cv_.LineTo(clip32(x2), clip32(y2));
    }

    // A full-height line at x, or a full-width one at y.
    void crossLine(bool vertical, std::int64_t at)
    {
        if (vertical)
            line(at, 0, at, h_);
        else
            line(0, at, w_, at);
    }

    void bands(bool vertical)
    {
        const std::int32_t size = vertical ? w_ : h_;
        std::int32_t n = s_;
        if (size < n)
            n = size;
        if (n == 0)
            n = 1;
        const std::int32_t band = platform::div32(size, n);
        n = platform::div32(size, band);
        if (n == 0)
            n = 1;
        const StepColours steps(from_, delta_, n);
        for (std::int64_t i = 0; i <= n; ++i) {
            cv_.Brush.Color = steps.truncated(i);
            const std::int64_t a = i * band, b = i * band + band;
            // The last band may pass the far edge; nothing is drawn beyond it.
            if (vertical)
                cv_.FillRect(TRect { clip32(a), 0, clip32(std::min<std::int64_t>(b, w_)), h_ });
            else
                cv_.FillRect(TRect { 0, clip32(a), w_, clip32(std::min<std::int64_t>(b, h_)) });
        }
    }

    void mirroredAboutMiddle(bool vertical)
    {
        std::int64_t n = (vertical ? w_ : h_) / 2;
        if (n == 0)
            n = 1;
        mirrored(vertical, n, n, false);
    }

    void mirroredAboutThird(bool vertical)
    {
        const std::int32_t size = vertical ? w_ : h_;
        std::int64_t n = platform::Round(size * 0.67L);
        if (n == 0)
            n = 1;
        mirrored(vertical, n, size / 3, true);
    }

    // Lines at m, then at m + i and m - i for i = 1 to n; onlyInside skips m - i below 0.
    void mirrored(bool vertical, std::int64_t n, std::int64_t m, bool onlyInside)
    {
        const StepColours steps(from_, delta_, n);
        pen(c1_);
        crossLine(vertical, m);
        for (std::int64_t i = 1; i <= n; ++i) {
            pen(steps.rounded(i));
            crossLine(vertical, m + i);
            if (!onlyInside || m - i >= 0)
                crossLine(vertical, m - i);
        }
    }

    void ellipses(extended qxExact, extended qyExact)
    {
        const float qx = platform::single(qxExact), qy = platform::single(qyExact);
        const StepColours steps(from_, delta_, s_);
        penAndBrush(c2_);
        cv_.Rectangle(0, 0, w_, h_);
        if (!picture_) {
            for (std::int64_t i = s_; i >= 1; --i) {
                penAndBrush(steps.rounded(i));
                const std::int64_t rx = platform::Round(i * extended { qx }), ry = platform::Round(i * extended { qy });
                cv_.Ellipse(clip32(cx_ - rx), clip32(cy_ - ry), clip32(cx_ + rx), clip32(cy_ + ry));
            }
            return;
        }
        const Picture picture(*picture_);
        const auto spansOf = [&](std::int64_t i, std::vector<Span>& spans) {
            const std::int64_t rx = platform::Round(i * extended { qx }), ry = platform::Round(i * extended { qy });
            ellipseSpans(picture, clip32(cx_ - rx), clip32(cy_ - ry), clip32(cx_ + rx), clip32(cy_ + ry), spans);
        };
        // From the largest ellipse to the smallest, each painted where the next does not reach.
        std::vector<Span> outer, inner;
        spansOf(s_, outer);
        for (std::int64_t i = s_; i >= 1; --i) {
            if (i > 1)
                spansOf(i - 1, inner);
            else
                inner.assign(outer.size(), Span {});
            const TColor colour = steps.rounded(i);
            for (std::int32_t y = 0; y < picture.rows(); ++y)
                picture.ring(y, outer[static_cast<std::size_t>(y)], inner[static_cast<std::size_t>(y)], colour);
            outer.swap(inner);
        }
    }

    void rectangles()
    {
        const float qx = platform::single(extended(w_) / s_ / 2), qy = platform::single(extended(h_) / s_ / 2);
        const StepColours steps(from_, delta_, s_);
        const auto boxOf = [&](std::int64_t i) {
            const std::int64_t rx = platform::Round(i * extended { qx }), ry = platform::Round(i * extended { qy });
            const std::int32_t x1 = clip32(cx_ - rx), y1 = clip32(cy_ - ry), x2 = clip32(cx_ + rx + 1),
                               y2 = clip32(cy_ + ry + 1);
            return TRect { std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2) };
        };
        // From the largest rectangle to the smallest, each painted where the next does not reach.
        for (std::int64_t i = s_; i >= 0; --i) {
            const TRect outer = boxOf(i);
            if (outer.Left == outer.Right || outer.Top == outer.Bottom)
                continue;
            cv_.Brush.Color = steps.rounded(i);
            if (i == 0) {
                cv_.FillRect(outer);
                continue;
            }
            const TRect inner = boxOf(i - 1);
            if (inner.Left == inner.Right || inner.Top == inner.Bottom) {
                cv_.FillRect(outer);
                continue;
            }
            const std::int32_t middleTop = std::max(outer.Top, inner.Top),
                               middleBottom = std::min(outer.Bottom, inner.Bottom);
            cv_.FillRect(TRect { outer.Left, outer.Top, outer.Right, std::min(outer.Bottom, inner.Top) });
            cv_.FillRect(TRect { outer.Left, std::max(outer.Top, inner.Bottom), outer.Right, outer.Bottom });
            if (middleTop < middleBottom) {
                cv_.FillRect(TRect { outer.Left, middleTop, std::min(outer.Right, inner.Left), middleBottom });
                cv_.FillRect(TRect { std::max(outer.Left, inner.Right), middleTop, outer.Right, middleBottom });
            }
        }
    }

    void diamonds(bool wide)
    {
        const std::int32_t m = std::max(w_, h_);
        std::int32_t n = std::max(wide ? m : m / 2, s_);
        if (n == 0)
            n = 1;
        const extended spread = wide ? 1 : 2;
        const float qx = platform::single(extended(w_) / n / spread), qy = platform::single(extended(h_) / n / spread);
        const StepColours steps(from_, delta_, n);
        penAndBrush(c2_);
        cv_.Rectangle(0, 0, w_, h_);
        for (std::int64_t i = n; i >= 1; --i) {
            penAndBrush(steps.rounded(i));
            const std::int64_t rx = platform::Round(i * extended { qx }), ry = platform::Round(i * extended { qy });
            const std::array<platform::TPoint, 5> outline = { { { clip32(cx_), clip32(cy_ - ry) },
                { clip32(cx_ + rx), clip32(cy_) }, { clip32(cx_), clip32(cy_ + ry) }, { clip32(cx_ - rx), clip32(cy_) },
                { clip32(cx_), clip32(cy_ - ry) } } };
            cv_.Polyline(outline);
        }
        cv_.SetPixels(clip32(cx_), clip32(cy_), c1_);
    }

    void diagonal(bool fromTopRight)
    {
        const std::int32_t m = std::max(w_, h_);
        const float qx = platform::single(platform::floatDiv(w_, m));
        const float qy = platform::single(platform::floatDiv(h_, m));
        const std::int64_t n = m == 0 ? 1 : m;
        const StepColours steps(from_, delta_, n);
        for (std::int64_t i = 0; i <= n; ++i) {
            const std::int64_t px = platform::Round(i * extended { qx }), py = platform::Round(i * extended { qy });
            const extended half = extended(i) / 2;
            pen(steps.rounded(half));
            if (fromTopRight)
                line(w_, py, w_ - px, -1);
            else
                line(0, py, px, -1);
            pen(steps.rounded(n - half));
            if (fromTopRight)
                line(0, h_ - py, px, h_);
            else
                line(w_, h_ - py, w_ - px, h_);
        }
    }

    platform::TBitmap* picture_;
    platform::TCanvas& cv_;
    std::int32_t w_;
    std::int32_t h_;
    TColor c1_;
    TColor c2_;
    Channels from_;
    Channels delta_;
    std::int32_t s_ = 1;
    std::int64_t cx_ = 0;
    std::int64_t cy_ = 0;
};

// The gradient of (0, 0)-(w, h) on cv in its own logical coordinates; picture is the bitmap
// behind cv, or null when cv draws through a painter.
void drawGradient(platform::TCanvas& cv, platform::TBitmap* picture, std::int32_t w, std::int32_t h, TColor ColFrom,
    TColor ColTo, TGradientStyle Style)
{
    const TColor c1 = platform::ColorToRGB(ColFrom);
    const TColor c2 = platform::ColorToRGB(ColTo);
    if (c1 == c2) {
        cv.Pen.Color = cv.Brush.Color = ColFrom;
        cv.Rectangle(0, 0, w, h);
    } else {
        GradientPainter(cv, picture, w, h, c1, c2).draw(Style);
    }
}

// Whether the style covers its rectangle with plain fills cut to it, which an image canvas
// of the formats a bitmap has takes directly, without an off-screen picture.
bool fillsDirectly(const platform::TCanvas& can, TColor c1, TColor c2, TGradientStyle style)
{
    const QImage::Format format = can.ImageFormat();
    return (format == QImage::Format_RGB32 || format == QImage::Format_BGR888)
        && (style == TGradientStyle::gsHorizontal1 || style == TGradientStyle::gsVertical1
            || platform::ColorToRGB(c1) == platform::ColorToRGB(c2));
}

// Draws on `can` as on a fresh canvas whose logical (0, 0) is `corner`: the default pen
// and brush and the shifted origin, all given back at the end.
class FreshCanvasAt {
public:
    FreshCanvasAt(platform::TCanvas& can, platform::TPoint corner)
        : can_(can)
        , pen_(can.Pen)
        , brush_(can.Brush)
        , origin_ { can.ClipRect().Left, can.ClipRect().Top }
        , batch_(can)
    {
        can_.Pen = {};
        can_.Brush = {};
        can_.SetOrigin(clip32(std::int64_t { origin_.X } - corner.X), clip32(std::int64_t { origin_.Y } - corner.Y));
    }
    ~FreshCanvasAt()
    {
        can_.Pen = pen_;
        can_.Brush = brush_;
        can_.SetOrigin(origin_.X, origin_.Y);
    }
    FreshCanvasAt(const FreshCanvasAt&) = delete;
    FreshCanvasAt& operator=(const FreshCanvasAt&) = delete;

private:
    platform::TCanvas& can_;
    platform::TPen pen_;
    platform::TBrush brush_;
    platform::TPoint origin_;
    platform::TCanvas::ChangeBatch batch_;
};

} // namespace

void TmyGraph::Gradient(platform::TCanvas& can, const TRect& r, TColor ColFrom, TColor ColTo, TGradientStyle Style)
{
    const std::int32_t w = platform::sub32(r.Right, r.Left);
    const std::int32_t h = platform::sub32(r.Bottom, r.Top);

    // Through a painter the bands are drawn straight onto the target, as vector shapes.
    if (const auto area = can.PainterCanvasOver(r)) {
        drawGradient(*area, nullptr, w, h, ColFrom, ColTo, Style);
        return;
    }

    // Only the part of r that can reach can is drawn off screen; the styles still work in
    // the coordinates of the whole rectangle.
    const TRect clip = can.ClipRect();
    const TRect visible { std::max(r.Left, clip.Left), std::max(r.Top, clip.Top), std::min(r.Right, clip.Right),
        std::min(r.Bottom, clip.Bottom) };
    // The shifted origin must stay in 32 bits, as the off-screen picture's does.
    const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (!visible.IsEmpty() && fillsDirectly(can, ColFrom, ColTo, Style) && fits(std::int64_t { clip.Left } - r.Left)
        && fits(std::int64_t { clip.Top } - r.Top)) {
        const FreshCanvasAt area(can, { r.Left, r.Top });
        drawGradient(can, nullptr, w, h, ColFrom, ColTo, Style);
        return;
    }
    platform::TBitmap image;
    if (!visible.IsEmpty())
        image.SetSize(static_cast<std::int32_t>(visible.Width()), static_cast<std::int32_t>(visible.Height()));
    image.Canvas().SetOrigin(
        clip32(visible.Left - std::int64_t { r.Left }), clip32(visible.Top - std::int64_t { r.Top }));

    drawGradient(image.Canvas(), &image, w, h, ColFrom, ColTo, Style);
    if (!visible.IsEmpty())
        can.StretchDraw(visible, image);
}

void TmyGraph::GradientXY(platform::TCanvas& can, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
    TColor ColFrom, TColor ColTo, TGradientStyle Style)
{
    const TRect r { x1, y1, x2, y2 };
    Gradient(can, r, ColFrom, ColTo, Style);
    can.Brush.Color = platform::clBlack;
    can.FrameRect(r);
    can.Brush.Color = platform::clWhite;
}
