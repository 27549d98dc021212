#include "platform/gui/SmoothGauge.h"

#include "platform/NumberFormat.h"
#include "platform/gui/Accessibility.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr double startAngle = 225;
constexpr double sweep = 270;

// Logical units: the dial is drawn on a circle of radius 100.
constexpr double rimRadius = 93;
constexpr double bandWidth = 10;

const QColor red(0xD8, 0x3A, 0x2E);
const QColor yellow(0xF2, 0xC0, 0x1E);
const QColor green(0x2F, 0xA8, 0x4F);
const QColor worldClass(0x0B, 0x5E, 0x25);
const QColor ink(0x2B, 0x2F, 0x36);

// The value's window below the hub.
const QRectF valueWindow(-29, 47, 58, 21);

QPointF polar(double radius, double degrees)
{
    const double rad = degrees * M_PI / 180.0;
    return { radius * std::cos(rad), -radius * std::sin(rad) };
}

// Arial in pixels. What it leaves unset (weight when not bold, style, antialiasing, ...)
// comes from base when given, else from the painter's device as for any font.
QFont dialFont(int pixelSize, bool bold, const QFont* base = nullptr)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    if (bold)
        font.setBold(true);
    if (!base)
        return font;
    QFont completed = font.resolve(*base);
    // Set in full, so that the painter's device adds nothing of its own.
    completed.setResolveMask(QFont::AllPropertiesResolved);
    return completed;
}

} // namespace

TAdvSmoothGauge::TAdvSmoothGauge(QWidget* parent)
    : QWidget(parent)
{
    accessibility::install();
}

void TAdvSmoothGauge::setRange(double minimum, double maximum)
{
    face_.minimum = minimum;
    face_.maximum = maximum;
    update();
}

void TAdvSmoothGauge::setValue(double value)
{
    if (value == face_.value)
        return;
    face_.value = value;
    update();
    accessibility::announceValue(this);
}

void TAdvSmoothGauge::setDialText(const QString& text)
{
    face_.dialText = text;
    update();
}

void TAdvSmoothGauge::setValueFormat(const QString& pattern)
{
    face_.valueFormat = NumberPattern(pattern);
    update();
}

QString TGaugeFace::valueText() const
{
    return std::isfinite(value) ? FormatFloat(valueFormat, value) : QString();
}

QColor TGaugeFace::zoneColor(double v) const
{
    if (v < zoneLow)
        return red;
    return v > zoneHigh ? green : yellow;
}

QString TAdvSmoothGauge::valueText() const
{
    return face().valueText();
}

void TGaugeFace::setThreshold(double center, double end)
{
    thresholdCenter = std::clamp(center, 0.0, 100.0);
    thresholdEnd = end;
}

void TGaugeFace::setZones(double low, double high)
{
    zoneLow = std::min(low, high);
    zoneHigh = std::max(low, high);
}

void TAdvSmoothGauge::setThreshold(double center, double end)
{
    face_.setThreshold(center, end);
    update();
}

void TAdvSmoothGauge::setZones(double low, double high)
{
    face_.setZones(low, high);
    update();
}

void TAdvSmoothGauge::setFace(const TGaugeFace& face)
{
    const bool newValue = face.value != face_.value;
    face_ = face;
    face_.setThreshold(face.thresholdCenter, face.thresholdEnd);
    face_.setZones(face.zoneLow, face.zoneHigh);
    update();
    if (newValue)
        accessibility::announceValue(this);
}

double TAdvSmoothGauge::angleFor(double value, double minimum, double maximum)
{
    if (!(maximum > minimum) || std::isnan(value))
        return startAngle;
    const double fraction = std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
    return startAngle - sweep * fraction;
}

QColor TAdvSmoothGauge::zoneColor(double value) const
{
    return face().zoneColor(value);
}

void TAdvSmoothGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    cache_.paint(p, *this, face());
    // The keyboard focus: a ring in the highlight colour around the bezel.
    if (hasFocus()) {
        const double side = std::min(width(), height());
        p.translate(QRectF(rect()).center());
        p.scale(side / 200.0, side / 200.0);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 3));
        p.drawEllipse(QPointF(0, 0), 98, 98);
    }
}

namespace {

// Centres the dial's logical circle of radius 100 in the largest square of area.
void setUpDial(QPainter& p, const QRectF& area)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double side = std::min(area.width(), area.height());
    p.translate(area.center());
    p.scale(side / 200.0, side / 200.0);
}

// Everything that stays when only the value changes: bezel, face, zones, scale, the
// world-class mark, the title and the empty value window. Its texts take what their font
// leaves unset from base (see dialFont).
void paintDialFace(QPainter& p, const TGaugeFace& face, const QFont* base = nullptr)
{
    const double minimum = face.minimum, maximum = face.maximum;

    QRadialGradient bezel(QPointF(0, -40), 140);
    bezel.setColorAt(0, QColor(0x8A, 0x90, 0x98));
    bezel.setColorAt(1, QColor(0x2E, 0x32, 0x38));
    p.setPen(Qt::NoPen);
    p.setBrush(bezel);
    p.drawEllipse(QPointF(0, 0), 99, 99);
    QRadialGradient dial(QPointF(0, -30), 120);
    dial.setColorAt(0, Qt::white);
    dial.setColorAt(1, QColor(0xDD, 0xE2, 0xE8));
    p.setBrush(dial);
    p.drawEllipse(QPointF(0, 0), rimRadius, rimRadius);

    // The zones along the band, cut at its end.
    const double bandRadius = rimRadius * (1.0 - face.thresholdCenter / 100.0);
    const QRectF bandRect(-bandRadius, -bandRadius, 2 * bandRadius, 2 * bandRadius);
    const double bandEnd = std::clamp(face.thresholdEnd, minimum, maximum);
    const struct {
        double from, to;
        QColor color;
    } zones[] = { { minimum, face.zoneLow, red }, { face.zoneLow, face.zoneHigh, yellow },
        { face.zoneHigh, maximum, green } };
    for (const auto& z : zones) {
        const double from = std::clamp(z.from, minimum, bandEnd);
        const double to = std::clamp(z.to, minimum, bandEnd);
        if (to <= from)
            continue;
        const double a = TAdvSmoothGauge::angleFor(from, minimum, maximum);
        const double b = TAdvSmoothGauge::angleFor(to, minimum, maximum);
        p.setPen(QPen(z.color, bandWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(bandRect, static_cast<int>(std::lround(a * 16)), static_cast<int>(std::lround((b - a) * 16)));
    }

    // Scale: a major tick and a number every tenth of the range, minor ticks between.
    p.setFont(dialFont(11, false, base));
    for (int i = 0; i <= 50; ++i) {
        const double v = minimum + (maximum - minimum) * i / 50.0;
        const double a = TAdvSmoothGauge::angleFor(v, minimum, maximum);
        const bool major = i % 5 == 0;
        p.setPen(QPen(ink, major ? 2.0 : 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(major ? 80 : 85, a), polar(90, a));
        if (major) {
            const QPointF c = polar(bandRadius - bandWidth / 2 - 11, a);
            p.drawText(QRectF(c.x() - 15, c.y() - 8, 30, 16), Qt::AlignCenter, QString::number(std::lround(v)));
        }
    }

    // The world-class mark: a triangle on the rim pointing at zoneHigh.
    if (face.zoneHigh >= minimum && face.zoneHigh <= maximum) {
        const double a = TAdvSmoothGauge::angleFor(face.zoneHigh, minimum, maximum);
        QPainterPath mark;
        mark.moveTo(polar(bandRadius + bandWidth / 2 + 1, a));
        mark.lineTo(polar(rimRadius, a + 4));
        mark.lineTo(polar(rimRadius, a - 4));
        mark.closeSubpath();
        p.setPen(Qt::NoPen);
        p.fillPath(mark, worldClass);
    }

    p.setFont(dialFont(17, true, base));
    p.setPen(ink);
    p.drawText(QRectF(-50, 10, 100, 22), Qt::AlignCenter, face.dialText);

    p.setPen(QPen(QColor(0x11, 0x13, 0x16), 1));
    p.setBrush(QColor(0x23, 0x27, 0x2D));
    p.drawRoundedRect(valueWindow, 4, 4);
}

// What a new value changes: the value in the window, in the colour of its zone, the needle
// and the hub (outlined in the pen of the value).
void paintDialValue(QPainter& p, const TGaugeFace& face)
{
    p.setFont(dialFont(13, true));
    p.setPen(face.zoneColor(face.value).lighter(125));
    p.drawText(valueWindow, Qt::AlignCenter, face.valueText());

    p.save();
    p.rotate(-TAdvSmoothGauge::angleFor(face.value, face.minimum, face.maximum));
    QPainterPath needle;
    needle.moveTo(-12, -3);
    needle.lineTo(78, -0.8);
    needle.lineTo(78, 0.8);
    needle.lineTo(-12, 3);
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(needle, QColor(0xC6, 0x28, 0x28));
    p.restore();
    QRadialGradient hub(QPointF(-2, -2), 9);
    hub.setColorAt(0, QColor(0x8A, 0x93, 0x9C));
    hub.setColorAt(1, QColor(0x33, 0x38, 0x3F));
    p.setBrush(hub);
    p.drawEllipse(QPointF(0, 0), 7, 7);
}

} // namespace

void paintGauge(QPainter& p, const QRectF& area, const TGaugeFace& face)
{
    p.save();
    setUpDial(p, area);
    paintDialFace(p, face);
    paintDialValue(p, face);
    p.restore();
}

namespace {

// The image a raster painter draws into, or nullptr for any other device.
const QImage* rasterTarget(const QPaintEngine* engine)
{
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    const QPaintDevice* device = engine->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

bool sameFaceLayers(const TGaugeFace& a, const TGaugeFace& b)
{
    return a.minimum == b.minimum && a.maximum == b.maximum && a.dialText == b.dialText
        && a.thresholdCenter == b.thresholdCenter && a.thresholdEnd == b.thresholdEnd && a.zoneLow == b.zoneLow
        && a.zoneHigh == b.zoneHigh;
}

// Whether the 32-bit image a holds the pixels of b with its top-left corner at from.
bool samePixels(const QImage& a, QPoint from, const QImage& b)
{
    const auto rowBytes = static_cast<size_t>(b.width()) * 4;
    const auto offset = static_cast<size_t>(from.x()) * 4;
    for (int y = 0; y < b.height(); ++y) {
        if (std::memcmp(a.constScanLine(from.y() + y) + offset, b.constScanLine(y), rowBytes) != 0)
            return false;
    }
    return true;
}

} // namespace

GaugeLayerContext GaugeLayerContext::of(const QWidget& widget)
{
    return { widget.rect(), widget.font(), widget.logicalDpiX(), widget.logicalDpiY() };
}

GaugeLayers GaugeLayers::draw(QImage under, const QRect& deviceArea, const QTransform& transform,
    const GaugeLayerContext& context, const TGaugeFace& face)
{
    // The layers are drawn on a canvas of the dial's own size, moved by whole pixels from
    // the widget painter's device coordinates: the same pixels (compared at thousands of
    // positions and three sizes), where a canvas reaching from the device's origin would
    // make the first paint hold megabytes it never draws on.
    QImage canvas(deviceArea.size(), under.format());
    // The texts' fonts are completed as a painter on the widget completes them: from the
    // widget's font, at its resolution.
    canvas.setDotsPerMeterX(qRound(context.dpiX / 0.0254));
    canvas.setDotsPerMeterY(qRound(context.dpiY / 0.0254));
    // The widget's painter is bounded by the widget's rectangle, and the rasterizer cuts
    // lines at the bounds a little differently from where nothing bounds them.
    canvas.paintEngine()->setSystemClip(QRegion(canvas.rect()));
    {
        QPainter layers(&canvas);
        layers.setCompositionMode(QPainter::CompositionMode_Source);
        layers.drawImage(0, 0, under);
        layers.setCompositionMode(QPainter::CompositionMode_SourceOver);
        layers.setTransform(transform * QTransform::fromTranslate(-deviceArea.x(), -deviceArea.y()));
        setUpDial(layers, context.rect);
        paintDialFace(layers, face, &context.font);
    }
    return { std::move(under), std::move(canvas), deviceArea, transform, context, face };
}

void GaugeFaceCache::prepare(std::future<std::optional<GaugeLayers>> layers)
{
    prepared_ = std::move(layers);
}

void GaugeFaceCache::paint(QPainter& p, const QWidget& widget, const TGaugeFace& face)
{
    if (prepared_.valid()) {
        if (std::optional<GaugeLayers> prepared = prepared_.get())
            layers_ = std::move(prepared);
    }
    const QRect area = widget.rect();
    const QPaintEngine* engine = p.paintEngine();
    const QImage* target = rasterTarget(engine);
    const QTransform transform = p.deviceTransform();
    const QRect deviceArea = area.translated(qRound(transform.dx()), qRound(transform.dy()));
    // Only a whole-pixel translation keeps the kept pixels exact when copied back, and only a
    // repaint of the whole widget has fresh pixels beneath all of it.
    if (!target || target->depth() != 32 || transform.type() > QTransform::TxTranslate
        || transform.dx() != deviceArea.x() - area.x() || transform.dy() != deviceArea.y() - area.y()
        || deviceArea.isEmpty() || !target->rect().contains(deviceArea)
        || engine->systemClip() != QRegion(deviceArea)) {
        paintGauge(p, area, face);
        return;
    }
    // The layers are kept from the second paint on: a dial painted once (the window's
    // first frame) needs no copies of its pixels until something makes it paint again,
    // unless they were prepared for it.
    const bool first = !paintedOnce_;
    paintedOnce_ = true;
    if (!holds(*target, widget, deviceArea, transform, face)) {
        if (first) {
            layers_.reset();
            paintGauge(p, area, face);
            return;
        }
        redraw(*target, widget, deviceArea, transform, face);
    }
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft(), layers_->drawn);
    p.restore();
    p.save();
    setUpDial(p, area);
    paintDialValue(p, face);
    p.restore();
}

void GaugeFaceCache::redraw(const QImage& target, const QWidget& widget, const QRect& deviceArea,
    const QTransform& transform, const TGaugeFace& face)
{
    layers_ = GaugeLayers::draw(target.copy(deviceArea), deviceArea, transform, GaugeLayerContext::of(widget), face);
}

bool GaugeFaceCache::holds(const QImage& target, const QWidget& widget, const QRect& deviceArea,
    const QTransform& transform, const TGaugeFace& face) const
{
    return layers_ && deviceArea == layers_->deviceArea && transform == layers_->transform
        && target.format() == layers_->under.format() && sameFaceLayers(face, layers_->face)
        && layers_->context == GaugeLayerContext::of(widget)
        && samePixels(target, deviceArea.topLeft(), layers_->under);
}

} // namespace platform
