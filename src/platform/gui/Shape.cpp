#include "platform/gui/Shape.h"

#include <QPainter>

namespace platform {

TShape::TShape(QWidget* parent)
    : QWidget(parent)
{
}

void TShape::setPen(const QPen& pen)
{
    pen_ = pen;
    update();
}

void TShape::setBrush(const QBrush& brush)
{
    brush_ = brush;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = std::max(1, pen_.width());
    if (painter.deviceTransform().type() > QTransform::TxTranslate && pen_.style() == Qt::SolidLine) {
        // Scaled, a pen centred on the outline's pixels would reach half out of the control,
        // and a fractional scale rounds that half away: the outline is filled inside instead.
        const QRectF all(rect());
        painter.fillRect(all.adjusted(w, w, -w, -w), brush_);
        const QBrush ink = pen_.brush();
        painter.fillRect(QRectF(0, 0, all.width(), w), ink);
        painter.fillRect(QRectF(0, all.height() - w, all.width(), w), ink);
        painter.fillRect(QRectF(0, 0, w, all.height()), ink);
        painter.fillRect(QRectF(all.width() - w, 0, w, all.height()), ink);
        return;
    }
    // Keep the whole outline inside the control, as a pen of width w needs w pixels.
    const QRect r = rect().adjusted(w / 2, w / 2, -(w - w / 2), -(w - w / 2));
    painter.setPen(pen_);
    painter.setBrush(brush_);
    painter.drawRect(r);
}

} // namespace platform
