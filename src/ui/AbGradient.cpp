/*
 * Paints a two-colour gradient panel: the setters store the colours or style and schedule a
 * repaint, and each paint renders the gradient into a widget-sized bitmap before copying it onto
 * the widget.
 */
#include "ui/AbGradient.h"

#include "platform/Errors.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

#include <QPainter>

TAbGradient::TAbGradient(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAbGradient::setColors(platform::TColor from, platform::TColor to)
{
    from_ = from;
    to_ = to;
    update();
}

void TAbGradient::setStyle(TGradientStyle style)
{
    style_ = style;
    update();
}

void TAbGradient::paintEvent(QPaintEvent*)
{
    // An empty widget has nothing to show, so no bitmap is made.
    if (width() <= 0 || height() <= 0)
        return;
    platform::TBitmap picture;
    picture.SetSize(width(), height());
    try {
        TmyGraph::Gradient(picture.Canvas(), { 0, 0, width(), height() }, from_, to_, style_);
    } catch (const platform::Error&) {
        return; // a size the style cannot divide: leave the panel unpainted
    }
    QPainter(this).drawImage(0, 0, picture.image());
}
