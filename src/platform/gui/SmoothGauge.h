#pragma once

#include "platform/NumberFormat.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTransform>
#include <QWidget>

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
};

// Draws the dial in the largest square centred in area, as vector shapes and real text.
void paintGauge(QPainter& painter, const QRectF& area, const TGaugeFace& face);

// Paints a dial on screen as paintGauge does, to the pixel, faster when only the value
// changed: it keeps the pixels the dial was last drawn over, and those pixels with the
// unchanging layers (everything up to the empty value window) drawn on them. When the
// same pixels lie under the same face again, it copies the kept layers and draws only the
// value, the needle and the hub. The first paint on screen and any other painter (printer,
// PDF, a scaled device) get paintGauge itself.
class GaugeFaceCache {
public:
    // Paints face over the whole of widget with a painter on it.
    void paint(QPainter& painter, const QWidget& widget, const TGaugeFace& face);

private:
    void redraw(const QImage& target, const QWidget& widget, const QRect& deviceArea, const QTransform& transform,
        const TGaugeFace& face);
    bool holds(
        const QImage& target, const QRect& deviceArea, const QTransform& transform, const TGaugeFace& face) const;

    bool paintedOnce_ = false;
    QImage under_;
    QImage drawn_;
    QRect deviceArea_;
    QTransform transform_;
    TGaugeFace face_;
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

    QSize sizeHint() const override { return { 179, 179 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGaugeFace face_;
    GaugeFaceCache cache_;
};

} // namespace platform
