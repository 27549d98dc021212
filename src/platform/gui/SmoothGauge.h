#pragma once

#include "platform/NumberFormat.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <future>
#include <optional>

class QPainter;

namespace platform {

// What a dial shows (see TAdvSmoothGauge): the widget paints its face with paintGauge, and
// so can any painter, e.g. for paper.
struct TGaugeFace {
    double minimum = 0;
    double maximum = 100;
    double value = 0;
    QString dialText;
    NumberPattern valueFormat { QStringLiteral("0") };
    double thresholdCenter = 25;
    double thresholdEnd = 100;
    double zoneLow = 65;
    double zoneHigh = 85;

    // The value as the dial writes it.
    QString valueText() const;
    // The zone colour a value reads in.
    QColor zoneColor(double v) const;

    // The band lies center percent (0 to 100) of the radius inside the rim and ends at end.
    void setThreshold(double center, double end);
    // The lower of the two values ends the red zone, the higher the yellow one.
    void setZones(double low, double high);
};

// Draws the dial in the largest square centred in area, as vector shapes and real text.
void paintGauge(QPainter& painter, const QRectF& area, const TGaugeFace& face);

// What a dial's unchanging layers are drawn with, read off its widget: they may be drawn
// on any thread from these.
struct GaugeLayerContext {
    QRect rect; // the widget's
    QFont font; // the widget's: what its texts' fonts leave unset
    int dpiX = 96;
    int dpiY = 96;

    static GaugeLayerContext of(const QWidget& widget);
    bool operator==(const GaugeLayerContext&) const = default;
};

// A dial's unchanging layers (everything up to the empty value window) drawn over the
// pixels under, as a painter with transform on the widget of context would draw them at
// deviceArea of its device.
struct GaugeLayers {
    QImage under;
    QImage drawn;
    QRect deviceArea;
    QTransform transform;
    GaugeLayerContext context;
    TGaugeFace face;

    // Draws them; safe on any thread.
    static GaugeLayers draw(QImage under, const QRect& deviceArea, const QTransform& transform,
        const GaugeLayerContext& context, const TGaugeFace& face);
};

// Paints a dial on screen as paintGauge does, to the pixel, faster when only the value
// changed: it keeps the pixels the dial was last drawn over, and those pixels with the
// unchanging layers drawn on them. When the same pixels lie under the same face again, it
// copies the kept layers and draws only the value, the needle and the hub. The first paint
// on screen gets paintGauge itself unless layers were prepared for it; any other painter
// (printer, PDF, a scaled device) always does.
class GaugeFaceCache {
public:
    // Paints face over the whole of widget with a painter on it.
    void paint(QPainter& painter, const QWidget& widget, const TGaugeFace& face);
    // Layers drawn elsewhere (on another thread) for the first paint: taken then, and used
    // where they hold for what is painted. An empty result leaves the first paint as it is.
    void prepare(std::future<std::optional<GaugeLayers>> layers);

private:
    void redraw(const QImage& target, const QWidget& widget, const QRect& deviceArea, const QTransform& transform,
        const TGaugeFace& face);
    bool holds(const QImage& target, const QWidget& widget, const QRect& deviceArea, const QTransform& transform,
        const TGaugeFace& face) const;

    bool paintedOnce_ = false;
    std::future<std::optional<GaugeLayers>> prepared_;
    std::optional<GaugeLayers> layers_;
};

// Dial gauge. The needle sweeps 270 degrees clockwise from the lower left (minimum) to the
// lower right (maximum); values outside the range pin it to the ends while the value text
// still shows the true value in valueFormat (a number-format pattern). The threshold band is
// a ring of the zones: below zoneLow red, up to zoneHigh yellow, above green, with a mark at
// zoneHigh (world class). It ends at thresholdEnd and lies thresholdCenter percent of the
// radius inside the rim.
class TAdvSmoothGauge : public QWidget {
    Q_OBJECT

public:
    explicit TAdvSmoothGauge(QWidget* parent = nullptr);

    double minimum() const { return face_.minimum; }
    double maximum() const { return face_.maximum; }
    void setRange(double minimum, double maximum);
    double value() const { return face_.value; }
    void setValue(double value);

    QString dialText() const { return face_.dialText; }
    void setDialText(const QString& text);
    QString valueFormat() const { return face_.valueFormat.text(); }
    void setValueFormat(const QString& pattern);
    // The value as the dial writes it.
    QString valueText() const;

    double thresholdCenter() const { return face_.thresholdCenter; }
    double thresholdEnd() const { return face_.thresholdEnd; }
    void setThreshold(double center, double end);
    double zoneLow() const { return face_.zoneLow; }
    double zoneHigh() const { return face_.zoneHigh; }
    void setZones(double low, double high);

    // Angle of a value in degrees, counter-clockwise from three o'clock (QPainter's arcs).
    static double angleFor(double value, double minimum, double maximum);
    // The zone colour a value reads in.
    QColor zoneColor(double value) const;

    TGaugeFace face() const { return face_; }
    // Shows face as a whole, as setting each of its parts would.
    void setFace(const TGaugeFace& face);
    // Layers for the first paint, drawn elsewhere; see GaugeFaceCache::prepare.
    void prepareFirstPaint(std::future<std::optional<GaugeLayers>> layers) { cache_.prepare(std::move(layers)); }

    QSize sizeHint() const override { return { 179, 179 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGaugeFace face_;
    GaugeFaceCache cache_;
};

} // namespace platform
