/*
 * A label that keeps a single laid-out copy of its mark-up in layout_, rebuilt by relayout()
 * whenever the text, line spacing, auto-size, link colour, font or palette changes. Painting, the
 * size hints, link hit tests and the text parts all read that copy, never the raw text.
 */
#include "platform/gui/HTMLabel.h"

#include "platform/gui/Accessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

namespace platform {

THTMLabel::THTMLabel(QWidget* parent)
    : LinkWidget(parent)
{
    accessibility::install();
    relayout();
}

void THTMLabel::setHtmlText(const QString& markup)
{
    // The same text shows the same: nothing to lay out or repaint.
    if (markup == text_)
        return;
    text_ = markup;
    // Only a text change reuses earlier widths: runs whose text and font are unchanged keep their
    // measurements and shapes.
    relayout(true);
    // A screen reader reads the text as the label's name.
    if (accessibility::listening()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        accessibility::notify(event);
    }
}

void THTMLabel::setLineSpacing(int pixels)
{
    lineSpacing_ = pixels;
    relayout();
}

void THTMLabel::setAutoSize(bool on)
{
    autoSize_ = on;
    relayout();
}

void THTMLabel::setUrlColor(const QColor& color)
{
    urlColor_ = color;
    relayout();
}

void THTMLabel::relayout(bool reuseWidths)
{
    // keepShapes is true here, so each run is shaped once and drawn from its kept shape on
    // unscaled devices.
    layout_ = markup::layOut(text_, { font(), palette().color(QPalette::WindowText), urlColor_, lineSpacing_, true },
        reuseWidths ? &layout_ : nullptr);
    // resize keeps the top-left corner; without autoSize only the size hint changes.
    if (autoSize_)
        resize(layout_.size);
    updateGeometry();
    update();
}

QSize THTMLabel::sizeHint() const
{
    return layout_.size;
}

void THTMLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    markup::paint(painter, layout_, QPoint(0, 0));
}

QString THTMLabel::linkAt(QPoint point) const
{
    return markup::linkAt(layout_, point);
}

std::vector<LinkWidget::TextPart> THTMLabel::textParts() const
{
    // The whole label is one text part at the widget's rect, with its link areas taken at origin
    // (0, 0).
    return { { text_, rect(), linksOf(layout_, QPoint(0, 0)) } };
}

void THTMLabel::changeEvent(QEvent* event)
{
    LinkWidget::changeEvent(event);
    // Font and palette feed the layout's font and text colour, so either change needs a new
    // layout.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        relayout();
}

} // namespace platform
