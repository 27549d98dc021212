/*
 * Draws the rectangles, ellipses, lines, pixels, text and images of a canvas in one of two ways.
 * An image canvas writes pixels straight into a referenced QImage. A canvas built over a QPainter
 * hands each shape to a PainterSurface. Logical coordinates are moved by the origin into 64-bit
 * device coordinates through deviceX and deviceY, and fillDeviceRect clips them to the image, so
 * any 32-bit input stays in range. Each drawing call ends with changed(). That call reports to
 * onChange_ directly, or, inside a ChangeBatch, once when the outermost batch ends. TFont::toQFont
 * gives the unantialiased fonts that the text stamps are measured with.
 */
#include "platform/gui/Canvas.h"

#include "platform/Numbers.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/EllipseRows.h"
#include "platform/gui/JpegImage.h"
#include "platform/gui/PainterSurface.h"
#include "platform/gui/PixelFill.h"
#include "platform/gui/TextStamp.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Coordinates are 32-bit but the products of the line stepping are not.
__extension__ typedef __int128 Wide;

// Pixels returns this colour for a point outside the image.
constexpr TColor invalidPixel = 0xFFFFFFFF;

// Writes pixels of one colour straight into the image's rows: the format is resolved
// once, so a run of pixels costs a store each.
class PixelWriter {
public:
    // argb_ sets the alpha byte to FF, so the 32-bit layouts always receive an opaque pixel.
    PixelWriter(QImage& image, QRgb rgb)
        : image_(image)
        , rgb_(rgb)
        , argb_(0xFF000000u | rgb)
        , bits_(image.bits())
        , stride_(image.bytesPerLine())
    {
        // The format is looked up once here, so each span costs only a switch on layout_.
        switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            layout_ = Layout::Xrgb32;
            break;
        case QImage::Format_BGR888:
            layout_ = Layout::Bgr24;
            break;
        case QImage::Format_RGB888:
            layout_ = Layout::Rgb24;
            break;
        default:
            layout_ = Layout::Other;
            break;
        }
    }

    // Columns [x0, x1) of row y, all inside the image.
    void span(int y, int x0, int x1) const
    {
        uchar* row = bits_ + stride_ * y;
        switch (layout_) {
        case Layout::Xrgb32:
            // In the 32-bit formats a pixel is one QRgb, so the columns of a row form a plain
            // array.
            fillPixels(reinterpret_cast<QRgb*>(row) + x0, reinterpret_cast<QRgb*>(row) + x1, argb_);
            break;
        case Layout::Bgr24:
            // BGR888 stores blue first in memory and RGB888 stores red first, so only the byte
            // order passed to fill24 differs.
            fill24(row, x0, x1, qBlue(rgb_), qGreen(rgb_), qRed(rgb_));
            break;
        case Layout::Rgb24:
            fill24(row, x0, x1, qRed(rgb_), qGreen(rgb_), qBlue(rgb_));
            break;
        case Layout::Other:
            // Any other format goes pixel by pixel through QImage, which is slow but correct for
            // every format.
            for (int x = x0; x < x1; ++x)
                image_.setPixelColor(x, y, QColor(rgb_));
            break;
        }
    }

    bool isXrgb32() const { return layout_ == Layout::Xrgb32; }

    void pixel(int x, int y) const
    {
        // A single pixel in the 32-bit layout is one store; the other layouts go through span.
        if (layout_ == Layout::Xrgb32)
            reinterpret_cast<QRgb*>(bits_ + stride_ * y)[x] = argb_;
        else
            span(y, x, x + 1);
    }

private:
    enum class Layout { Xrgb32, Bgr24, Rgb24, Other };

    static void fill24(uchar* row, int x0, int x1, int first, int second, int third)
    {
        // Three bytes per pixel. The loop ends on equality, so it relies on x0 <= x1.
        for (uchar* p = row + 3 * x0; p != row + 3 * x1; p += 3) {
            p[0] = static_cast<uchar>(first);
            p[1] = static_cast<uchar>(second);
            p[2] = static_cast<uchar>(third);
        }
    }

    QImage& image_;
    QRgb rgb_;
    QRgb argb_;
    uchar* bits_;
    qsizetype stride_;
    Layout layout_ = Layout::Other;
};

// The least k with num / den <= k (den > 0).
Wide ceilDiv(Wide num, Wide den)
{
    // Division truncates toward zero, which for a negative quotient is already the ceiling. For
    // example, 7 / 2 gives q = 3 and 6 < 7, so the result is 4, while -7 / 2 gives -3 unchanged.
    const Wide q = num / den;
    return q * den < num ? q + 1 : q;
}

// Qt and fontconfig match a family name without regard to case, but Qt keeps the
// substitutes of a family it does not have under the name as written, so "arial" beside
// the window's "Arial" would cost a second search of the font configuration. A name
// without capitals takes the usual spelling: a capital at the start of each word.
QString familySpelling(const QString& name)
{
    // A name with any capital is kept as written; "times new roman" becomes "Times New Roman".
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isUpper(); }))
        return name;
    QString spelled = name;
    bool wordStart = true;
    for (QChar& c : spelled) {
        if (wordStart)
            c = c.toUpper();
        // The character after each whitespace character starts a new word.
        wordStart = c.isSpace();
    }
    return spelled;
}

} // namespace

QFont TFont::toQFont() const
{
    QFont font(familySpelling(Name));
    // Points at 96 pixels per inch, so size 9 gives 12 pixels; a size giving less than one pixel
    // gives 1.
    font.setPixelSize(std::max(1, MulDiv(Size, 96, 72)));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    // With no kerning, no antialiasing and full hinting, glyphs cover whole pixels, which is what
    // the text stamps' runs record.
    font.setKerning(false);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The canvas keeps a reference to target, which must outlive it.
TCanvas::TCanvas(QImage& target)
    : image_(target)
{
}

// image_ refers to the canvas's own noImage_, so pixel code in this mode never touches a caller's
// image.
TCanvas::TCanvas(QPainter& painter, QSize size)
    : image_(noImage_)
    , surface_(std::make_unique<PainterSurface>(painter, size))
{
}

TCanvas::~TCanvas() = default;

std::unique_ptr<TCanvas> TCanvas::PainterCanvasOver(const TRect& r)
{
    // Only a painter canvas can give a sub-canvas; an image canvas returns nullptr.
    if (!surface_)
        return nullptr;
    // A reversed rectangle gives a size of 0 rather than a negative one.
    const auto extent = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT32_MAX)); };
    // The painter still clips to this canvas's area, so the new one draws inside both.
    return std::unique_ptr<TCanvas>(
        new TCanvas(std::make_unique<PainterSurface>(surface_->painter(), QSize(extent(r.Width()), extent(r.Height())),
            QPointF(static_cast<double>(deviceX(r.Left)), static_cast<double>(deviceY(r.Top))))));
}

TCanvas::TCanvas(std::unique_ptr<PainterSurface> surface)
    : image_(noImage_)
    , surface_(std::move(surface))
{
}

void TCanvas::changed() const
{
    // Inside a batch only a flag is set; the report comes from the batch's destructor.
    if (batches_ > 0)
        changedInBatch_ = true;
    else if (onChange_)
        onChange_();
}

TCanvas::ChangeBatch::ChangeBatch(TCanvas& canvas)
    : canvas_(canvas)
{
    ++canvas_.batches_;
}

TCanvas::ChangeBatch::~ChangeBatch()
{
    // Only the outermost batch reports, and only if something drew inside it, so nested batches
    // give one report at most.
    if (--canvas_.batches_ == 0 && canvas_.changedInBatch_) {
        // The flag is cleared first; batches_ is now 0, so changed() calls onChange_ directly.
        canvas_.changedInBatch_ = false;
        canvas_.changed();
    }
}

void TCanvas::SetOrigin(std::int32_t x, std::int32_t y)
{
    // The origin affects only later calls and ClipRect; nothing already drawn moves.
    originX_ = x;
    originY_ = y;
}

TRect TCanvas::ClipRect() const
{
    const QSize size = surface_ ? surface_->size() : image_.size();
    // The sum is saturated, so an origin near the 32-bit limit does not wrap the clip rectangle.
    return TRect { originX_, originY_, saturate32(std::int64_t { originX_ } + size.width()),
        saturate32(std::int64_t { originY_ } + size.height()) };
}

void TCanvas::fillDeviceRect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, QRgb rgb)
{
    // A surface clips for itself, so the image bounds below do not apply to it.
    if (surface_)
        return surface_->fill(x0, y0, x1, y1, rgb);
    // Clipped to the image; a null image has width 0, so nothing is drawn.
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, image_.width());
    y1 = std::min<std::int64_t>(y1, image_.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    const PixelWriter writer(image_, rgb);
    for (auto y = y0; y < y1; ++y)
        writer.span(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
}

void TCanvas::FillRect(const TRect& r)
{
    // A clear brush draws nothing and reports no change.
    if (Brush.Style == TBrushStyle::bsClear)
        return;
    // Right and bottom are exclusive, as in the rest of the canvas.
    fillDeviceRect(deviceX(r.Left), deviceY(r.Top), deviceX(r.Right), deviceY(r.Bottom), toQRgb(Brush.Color));
    changed();
}

void TCanvas::FrameRect(const TRect& r)
{
    // The frame is a one-pixel border in the brush colour, not the pen colour.
    if (r.IsEmpty() || Brush.Style == TBrushStyle::bsClear)
        return;
    const QRgb rgb = toQRgb(Brush.Color);
    const auto l = deviceX(r.Left), t = deviceY(r.Top), rr = deviceX(r.Right), b = deviceY(r.Bottom);
    // For the rectangle (0, 0, 4, 3) these rows and columns are y = 0, y = 2, x = 0 and x = 3.
    fillDeviceRect(l, t, rr, t + 1, rgb);
    fillDeviceRect(l, b - 1, rr, b, rgb);
    fillDeviceRect(l, t, l + 1, b, rgb);
    fillDeviceRect(rr - 1, t, rr, b, rgb);
    changed();
}

void TCanvas::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    auto l = deviceX(std::min(x1, x2)), t = deviceY(std::min(y1, y2));
    auto r = deviceX(std::max(x1, x2)), b = deviceY(std::max(y1, y2));
    // A box with no area draws nothing and reports no change.
    if (l == r || t == b)
        return;
    // The pen is drawn inside the box, so a box 10 wide with pen width 2 keeps a fill 6 wide.
    const std::int64_t w = penWidth();
    if (Brush.Style == TBrushStyle::bsSolid)
        fillDeviceRect(l + w, t + w, r - w, b - w, toQRgb(Brush.Color));
    const QRgb pen = toQRgb(Pen.Color);
    // The bands are clamped to the box, so a pen wider than the box fills it rather than spilling
    // out.
    fillDeviceRect(l, t, r, std::min(t + w, b), pen);
    fillDeviceRect(l, std::max(b - w, t), r, b, pen);
    fillDeviceRect(l, t, std::min(l + w, r), b, pen);
    fillDeviceRect(std::max(r - w, l), t, r, b, pen);
    changed();
}

void TCanvas::Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    const auto l = deviceX(std::min(x1, x2)), t = deviceY(std::min(y1, y2));
    const auto w = std::int64_t { std::max(x1, x2) } - std::min(x1, x2);
    const auto h = std::int64_t { std::max(y1, y2) } - std::min(y1, y2);
    // The sides are computed in 64 bits from the raw corners, so they cannot overflow.
    if (w == 0 || h == 0)
        return;
    // A painter draws the ellipse itself from its box, pen and optional brush.
    if (surface_) {
        const bool filled = Brush.Style == TBrushStyle::bsSolid;
        surface_->ellipse(l, t, w, h, penWidth(), toQRgb(Pen.Color),
            filled ? std::optional<QRgb>(toQRgb(Brush.Color)) : std::nullopt);
        changed();
        return;
    }
    const std::int64_t pw = penWidth();
    const QRgb pen = toQRgb(Pen.Color);
    const QRgb brush = toQRgb(Brush.Color);
    const bool fill = Brush.Style == TBrushStyle::bsSolid;
    // first and last are box rows, counted from the top of the box, that fall inside the image.
    const auto first = std::max<std::int64_t>(0, -t), last = std::min<std::int64_t>(h, image_.height() - t);
    // A box entirely above or below the image still reports a change.
    if (first >= last) {
        changed();
        return;
    }
    // Each row's gap is needed for the row and for its pen's width of neighbours; rows
    // outside the box have none.
    const auto rowsFrom = std::max<std::int64_t>(0, first - pw), rowsTo = std::min<std::int64_t>(h, last + pw);
    // Each row's gap is computed once here, although neighbouring rows read it several times.
    std::vector<std::int64_t> gaps(static_cast<std::size_t>(rowsTo - rowsFrom));
    for (std::size_t k = 0; k < gaps.size(); ++k)
        gaps[k] = EllipseRowGap(rowsFrom + static_cast<std::int64_t>(k), w, h);
    const auto gapOf = [&](std::int64_t i) {
        // A row outside the box counts as fully empty, so it never narrows the interior of its
        // neighbours.
        return i < rowsFrom || i >= rowsTo ? w : gaps[static_cast<std::size_t>(i - rowsFrom)];
    };
    for (auto i = first; i < last; ++i) {
        const auto gap = gapOf(i);
        // A gap equal to the full width means the outline does not reach this row.
        if (gap == w)
            continue;
        // A pixel is inside the outline when the pen's width of neighbours on every side is covered too.
        auto inner = gap + pw;
        // The loop stops as soon as inner reaches w, since no wider value matters after that.
        for (std::int64_t k = 1; k <= pw && inner < w; ++k)
            inner = std::max({ inner, gapOf(i - k), gapOf(i + k) });
        const auto y = t + i;
        // The two pen bands meet once 2 * inner > w - 1. With w = 10 and inner = 5 the row is one
        // pen span. With inner = 4 the pen covers [gap, 4) and [6, 10 - gap), and the brush fills
        // [4, 6).
        if (2 * inner > w - 1) {
            fillDeviceRect(l + gap, y, l + w - gap, y + 1, pen);
            continue;
        }
        fillDeviceRect(l + gap, y, l + inner, y + 1, pen);
        fillDeviceRect(l + w - inner, y, l + w - gap, y + 1, pen);
        if (fill)
            fillDeviceRect(l + inner, y, l + w - inner, y + 1, brush);
    }
    changed();
}

void TCanvas::drawSegment(TPoint from, TPoint to, QRgb rgb, std::int32_t width)
{
    const std::int64_t x0 = deviceX(from.X), y0 = deviceY(from.Y);
    const std::int64_t dx = std::int64_t { to.X } - from.X, dy = std::int64_t { to.Y } - from.Y;
    // A segment of length zero draws nothing.
    if (dx == 0 && dy == 0)
        return;
    // A pen wider than one pixel stamps a square centred on each pixel of the line.
    const std::int64_t before = (width - 1) / 2, after = width / 2;
    if (dx == 0 || dy == 0) {
        // The stamps of a horizontal or vertical line make one rectangle.
        const std::int64_t x1 = dx > 0 ? x0 + dx - 1 : x0 + (dx < 0 ? dx + 1 : 0);
        const std::int64_t y1 = dy > 0 ? y0 + dy - 1 : y0 + (dy < 0 ? dy + 1 : 0);
        fillDeviceRect(std::min(x0, x1) - before, std::min(y0, y1) - before, std::max(x0, x1) + after + 1,
            std::max(y0, y1) + after + 1, rgb);
        return;
    }
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // One pixel per step along the major axis; the minor axis advances by at most one per step
    // because minorSpan <= steps.
    const std::int64_t steps = xMajor ? std::abs(dx) : std::abs(dy);
    const std::int64_t minorSpan = xMajor ? std::abs(dy) : std::abs(dx);
    const std::int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    // Only the raster path below uses these limits.
    const std::int64_t majorLimit = xMajor ? image_.width() : image_.height();
    const std::int64_t minorLimit = xMajor ? image_.height() : image_.width();
    if (surface_) {
        // The painter draws the line to the last pixel the raster stepping below would reach.
        const std::int64_t last = steps - 1;
        // The offset of the last drawn step. With steps = 4 and minorSpan = 1, last = 3 gives (6 +
        // 4) / 8 = 1.
        const auto offset = static_cast<std::int64_t>((Wide { 2 } * last * minorSpan + steps) / (Wide { 2 } * steps));
        const std::int64_t major = major0 + majorStep * last, minor = minor0 + minorStep * offset;
        return surface_->segment(x0, y0, xMajor ? major : minor, xMajor ? minor : major, rgb, width);
    }

    // Step k moves the minor coordinate by offset(k) = (2 k minorSpan + steps) div (2 steps),
    // which never falls as k grows. Only the steps whose stamp can touch the image are visited.
    std::int64_t kFirst = 0, kLast = steps - 1;
    if (majorStep > 0) {
        // A line starting at major coordinate -5 with a pen of width 1 begins at step k = 5, the
        // first step on the image.
        kFirst = std::max(kFirst, -after - major0);
        kLast = std::min(kLast, majorLimit - 1 + before - major0);
    } else {
        kFirst = std::max(kFirst, major0 - (majorLimit - 1 + before));
        kLast = std::min(kLast, major0 + after);
    }
    // The offsets whose stamp reaches the image across the line.
    const std::int64_t lowOffset = minorStep > 0 ? -after - minor0 : minor0 - (minorLimit - 1 + before);
    const std::int64_t highOffset = minorStep > 0 ? minorLimit - 1 + before - minor0 : minor0 + after;
    const Wide twoSteps = Wide { 2 } * steps, twoSpan = Wide { 2 } * minorSpan;
    // offset(k) >= low  <=>  k >= (2 steps low - steps) / (2 minorSpan), and likewise for high + 1.
    kFirst = static_cast<std::int64_t>(std::max<Wide>(kFirst, ceilDiv(twoSteps * lowOffset - steps, twoSpan)));
    // The first step whose offset passes highOffset, less one, is the last step that stays inside.
    kLast = static_cast<std::int64_t>(std::min<Wide>(kLast, ceilDiv(twoSteps * (highOffset + 1) - steps, twoSpan) - 1));
    if (kFirst > kLast)
        return;

    // The offset and the remainder of its division, carried from step to step.
    const Wide start = Wide { 2 } * kFirst * minorSpan + steps;
    // Starting the division at kFirst skips the steps outside the image without walking them.
    auto offset = static_cast<std::int64_t>(start / twoSteps);
    auto remainder = static_cast<std::int64_t>(start % twoSteps);
    const auto twoStepsNarrow = static_cast<std::int64_t>(twoSteps), twoSpanNarrow = static_cast<std::int64_t>(twoSpan);
    const PixelWriter writer(image_, rgb);
    if (width == 1 && writer.isXrgb32()) {
        // Walks the pixels by address: one step along the major axis, and one across it
        // whenever the remainder carries.
        const qsizetype stride = image_.bytesPerLine() / 4;
        const qsizetype majorDelta = xMajor ? majorStep : majorStep * stride;
        const qsizetype minorDelta = xMajor ? minorStep * stride : minorStep;
        const std::int64_t major = major0 + majorStep * kFirst, minor = minor0 + minorStep * offset;
        QRgb* const pixels = reinterpret_cast<QRgb*>(image_.bits());
        // kFirst and kLast keep every stored pixel inside the image, so no per-pixel clipping is
        // needed.
        qsizetype at = (xMajor ? minor : major) * stride + (xMajor ? major : minor);
        const QRgb argb = 0xFF000000u | rgb;
        for (auto k = kFirst; k <= kLast; ++k) {
            pixels[at] = argb;
            at += majorDelta;
            // This matches offset(k + 1) - offset(k): the remainder grows by 2 minorSpan, and each
            // time it passes 2 steps the line moves one pixel across. That happens at most once
            // per step.
            remainder += twoSpanNarrow;
            if (remainder >= twoStepsNarrow) {
                remainder -= twoStepsNarrow;
                at += minorDelta;
            }
        }
        return;
    }
    for (auto k = kFirst; k <= kLast; ++k) {
        const std::int64_t major = major0 + majorStep * k;
        const std::int64_t minor = minor0 + minorStep * offset;
        const std::int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (width == 1)
            writer.pixel(static_cast<int>(x), static_cast<int>(y));
        else
            fillDeviceRect(x - before, y - before, x + after + 1, y + after + 1, rgb);
        remainder += twoSpanNarrow;
        if (remainder >= twoStepsNarrow) {
            remainder -= twoStepsNarrow;
            ++offset;
        }
    }
}

void TCanvas::MoveTo(std::int32_t x, std::int32_t y)
{
    // Only moves the pen: nothing is drawn and no change is reported.
    penPos_ = TPoint { x, y };
}

void TCanvas::LineTo(std::int32_t x, std::int32_t y)
{
    // The end pixel is not drawn; the next LineTo starts there, so joined lines draw each vertex
    // once.
    drawSegment(penPos_, TPoint { x, y }, toQRgb(Pen.Color), penWidth());
    penPos_ = TPoint { x, y };
    changed();
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    const QRgb rgb = toQRgb(Pen.Color);
    // Each segment leaves out its end point, so shared vertices are drawn once and the final point
    // is not drawn.
    for (std::size_t i = 1; i < points.size(); ++i)
        drawSegment(points[i - 1], points[i], rgb, penWidth());
    // A change is reported even when fewer than two points draw nothing.
    changed();
}

TColor TCanvas::Pixels(std::int32_t x, std::int32_t y) const
{
    const auto dx = deviceX(x), dy = deviceY(y);
    // Reads only the image, so any point outside the image gives invalidPixel.
    if (dx < 0 || dy < 0 || dx >= image_.width() || dy >= image_.height())
        return invalidPixel;
    return fromQRgb(image_.pixel(static_cast<int>(dx), static_cast<int>(dy)));
}

void TCanvas::SetPixels(std::int32_t x, std::int32_t y, TColor color)
{
    // A single pixel goes through fillDeviceRect, so it is clipped, or drawn by the surface, like
    // any rectangle.
    fillDeviceRect(deviceX(x), deviceY(y), deviceX(x) + 1, deviceY(y) + 1, toQRgb(color));
    changed();
}

std::int32_t TCanvas::TextHeight(const QString& text) const
{
    // The height is that of the font's text cell, the same for any text.
    Q_UNUSED(text);
    return textCellHeight(Font);
}

std::int32_t TCanvas::TextWidth(const QString& text) const
{
    return TextStamp::of(Font, text).width();
}

void TCanvas::TextOut(std::int32_t x, std::int32_t y, const QString& text)
{
    const TextStamp& stamp = TextStamp::of(Font, text);
    const std::int64_t width = stamp.width(), height = stamp.height();
    const std::int64_t dx = deviceX(x), dy = deviceY(y);
    if (surface_) {
        // A background is painted only when the background is opaque and the brush is solid.
        const bool opaque = TextBackground == TTextBackground::Opaque && Brush.Style == TBrushStyle::bsSolid;
        surface_->text(dx, dy, text, stamp.font(), toQRgb(Font.Color),
            opaque ? std::optional<QRgb>(toQRgb(Brush.Color)) : std::nullopt);
    }
    // Glyphs may overhang their cell a little; beyond that margin nothing can be visible.
    const std::int64_t margin = stamp.font().pixelSize() + 2;
    // Text whose cell, widened by the margin, misses the image is not stamped, though the pen
    // still moves.
    if (!image_.isNull() && dx - margin < image_.width() && dx + width + margin > 0 && dy - margin < image_.height()
        && dy + height + margin > 0) {
        if (TextBackground == TTextBackground::Opaque && Brush.Style == TBrushStyle::bsSolid)
            fillDeviceRect(dx, dy, dx + width, dy + height, toQRgb(Brush.Color));
        const PixelWriter writer(image_, toQRgb(Font.Color));
        // Runs are used only for the 32-bit layout; without them the painter draws the text.
        const std::vector<TextStamp::Run>* runs = writer.isXrgb32() ? stamp.runsOnceRepeated() : nullptr;
        if (runs) {
            // Without antialiasing the glyphs set whole pixels to the pen's colour, as
            // the stamp's runs record them.
            for (const TextStamp::Run& run : *runs) {
                const std::int64_t row = dy + run.y;
                const std::int64_t x0 = std::max<std::int64_t>(dx + run.x0, 0);
                const std::int64_t x1 = std::min<std::int64_t>(dx + run.x1, image_.width());
                // Each run is clipped to the image by itself, so a partly visible line of text
                // still shows its visible part.
                if (row >= 0 && row < image_.height() && x0 < x1)
                    writer.span(static_cast<int>(row), static_cast<int>(x0), static_cast<int>(x1));
            }
        } else {
            QPainter painter(&image_);
            painter.setFont(stamp.font());
            painter.setPen(QColor(toQRgb(Font.Color)));
            // drawText places the baseline, so the ascent is added and y names the top of the text
            // cell.
            painter.drawText(QPoint(static_cast<int>(dx), static_cast<int>(dy + stamp.ascent())), text);
        }
    }
    // The pen moves to the right edge of the text, wrapped to 32 bits.
    penPos_ = TPoint { wrap32(std::int64_t { x } + width), y };
    changed();
}

void TCanvas::StretchDraw(const TRect& r, const QImage& picture)
{
    // A painter canvas hands over the logical size and lets the painter scale the picture.
    if (surface_ && !picture.isNull() && !r.IsEmpty()) {
        surface_->image(deviceX(r.Left), deviceY(r.Top), r.Width(), r.Height(), picture);
        changed();
        return;
    }
    if (picture.isNull() || image_.isNull() || r.IsEmpty())
        return;
    const std::int64_t l = deviceX(r.Left), t = deviceY(r.Top), w = r.Width(), h = r.Height();
    const std::int64_t vl = std::max<std::int64_t>(l, 0), vt = std::max<std::int64_t>(t, 0);
    const std::int64_t vr = std::min<std::int64_t>(l + w, image_.width());
    const std::int64_t vb = std::min<std::int64_t>(t + h, image_.height());
    if (vl >= vr || vt >= vb)
        return;
    const QRect visible(
        static_cast<int>(vl), static_cast<int>(vt), static_cast<int>(vr - vl), static_cast<int>(vb - vt));
    // Unscaled pixels of the same format copy row by row with no conversion.
    if (w == picture.width() && h == picture.height() && picture.format() == QImage::Format_RGB32
        && image_.format() == QImage::Format_RGB32) {
        // Opaque pixels of one format, unscaled: a copy of rows, as the painter would make.
        const auto bytes = static_cast<std::size_t>(visible.width()) * 4;
        for (int y = visible.top(); y <= visible.bottom(); ++y)
            std::memcpy(image_.scanLine(y) + std::size_t { 4 } * static_cast<std::size_t>(visible.left()),
                picture.constScanLine(static_cast<int>(y - t)) + std::size_t { 4 } * static_cast<std::size_t>(vl - l),
                bytes);
        changed();
        return;
    }
    QPainter painter(&image_);
    // Source mode copies alpha as it is instead of blending over the old pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (w == picture.width() && h == picture.height()) {
        painter.drawImage(visible.topLeft(), picture, visible.translated(static_cast<int>(-l), static_cast<int>(-t)));
    } else if (w <= (std::int64_t { 1 } << 24) / h) {
        // Scaled as a whole with filtering, so that a thumbnail keeps its detail.
        const QImage scaled
            = picture.scaled(static_cast<int>(w), static_cast<int>(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(visible.topLeft(), scaled, visible.translated(static_cast<int>(-l), static_cast<int>(-t)));
    } else {
        // Too large to scale as a whole: each visible pixel takes the nearest source pixel.
        const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
        QImage part(visible.size(), QImage::Format_ARGB32);
        auto sourceIndex = [](std::int64_t offset, std::int64_t extent, int size) {
            // The nearest source pixel is taken at each target pixel's centre: offset 3 of an
            // extent of 10 mapped onto 4 source pixels gives 3.5 * 4 / 10 = 1.4, so pixel 1.
            const long double at = (static_cast<long double>(offset) + 0.5L) * size / static_cast<long double>(extent);
            return static_cast<int>(std::min<long double>(at, size - 1));
        };
        for (int y = 0; y < part.height(); ++y) {
            const int sy = sourceIndex(vt - t + y, h, source.height());
            for (int x = 0; x < part.width(); ++x)
                part.setPixel(x, y, source.pixel(sourceIndex(vl - l + x, w, source.width()), sy));
        }
        painter.drawImage(visible.topLeft(), part);
    }
    // The painter is ended before the change is reported, so a listener sees the finished image.
    painter.end();
    changed();
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& picture)
{
    StretchDraw(r, picture.image());
}

void TCanvas::StretchDraw(const TRect& r, const TJPEGImage& picture)
{
    StretchDraw(r, picture.image());
}

} // namespace platform
