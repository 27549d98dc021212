/*
 * Paints a rounded, two-tone gradient button whose colours come from xiButtonColors() by scheme
 * and are chosen by state: pressed or checked, hot, normal, or a fixed grey when disabled.
 * contentWidth() adds glyph, spacing and the cached caption width; glyphRect() and captionRect()
 * centre that block and sizeHint() pads it. Mouse, key and context-menu handlers either drop the
 * assigned popup menu or pass the event to QAbstractButton, whose click is re-emitted through
 * guarded().
 */
#include "platform/gui/XiButton.h"

#include "platform/gui/Accessibility.h"
#include "platform/gui/ErrorHandler.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform {

TXiButtonColors xiButtonColors(TColorScheme scheme)
{
    switch (scheme) {
    case TColorScheme::csNeoDesert:
        return { QColor(0xFF, 0xF8, 0xE4), QColor(0xE6, 0xCB, 0x8C), QColor(0xFF, 0xFC, 0xF2), QColor(0xF2, 0xDA, 0xA0),
            QColor(0xD9, 0xB8, 0x6C), QColor(0xF5, 0xE4, 0xB8), QColor(0x9C, 0x7C, 0x38), QColor(0x4A, 0x36, 0x0C) };
    case TColorScheme::csNeoRose:
        return { QColor(0xFF, 0xF0, 0xF3), QColor(0xEE, 0xAE, 0xBD), QColor(0xFF, 0xF7, 0xF9), QColor(0xF6, 0xC3, 0xCF),
            QColor(0xE0, 0x8E, 0xA1), QColor(0xF8, 0xD2, 0xDB), QColor(0xA8, 0x4A, 0x62), QColor(0x5C, 0x12, 0x24) };
    case TColorScheme::csNeoSky:
        break;
    }
    // csNeoSky, and any value outside the enum's three names, falls through to these colours.
    return { QColor(0xF3, 0xF9, 0xFF), QColor(0xB4, 0xD6, 0xF5), QColor(0xFF, 0xFF, 0xFF), QColor(0xCC, 0xE6, 0xFF),
        QColor(0x93, 0xC2, 0xEC), QColor(0xD6, 0xEA, 0xFB), QColor(0x4F, 0x83, 0xB5), QColor(0x0E, 0x2F, 0x52) };
}

TXiButton::TXiButton(QWidget* parent)
    : QAbstractButton(parent)
{
    accessibility::install();
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] { guarded([this] { Q_EMIT clicked(); }); });
}

void TXiButton::setColorScheme(TColorScheme scheme)
{
    scheme_ = scheme;
    update();
}

void TXiButton::setGlyph(const QImage& glyph, const QColor& transparent)
{
    // Converting to ARGB32 gives every pixel an alpha channel, so a matched pixel can be set to 0,
    // fully transparent.
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // OR-ing in full alpha compares only the colour bits with the key, which QColor::rgb()
        // returns opaque, so a pixel matches whatever its own alpha.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    glyph_ = image;
    updateGeometry();
    update();
}

void TXiButton::setGlyphLayout(TButtonLayout layout)
{
    layout_ = layout;
    update();
}

void TXiButton::setSpacing(int pixels)
{
    spacing_ = std::max(0, pixels);
    updateGeometry();
    update();
}

void TXiButton::setHotTrack(bool on)
{
    hotTrack_ = on;
    update();
}

void TXiButton::setDrawFocusRect(bool on)
{
    drrect_ = on;
    update();
}

int TXiButton::textWidth() const
{
    // Measured again when the caption differs from the last measured one, or after a font change
    // set the width to -1; an empty caption counts as 0.
    if (text() != measuredText_ || measuredWidth_ < 0) {
        measuredText_ = text();
        measuredWidth_ = measuredText_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(measuredText_);
    }
    return measuredWidth_;
}

int TXiButton::contentWidth() const
{
    const int textWidth = this->textWidth();
    if (glyph_.isNull())
        return textWidth;
    // Spacing counts only with a caption: a 16-wide glyph, spacing 4 and a 40-wide caption give
    // 60, the glyph alone 16.
    return glyph_.width() + (textWidth > 0 ? spacing_ + textWidth : 0);
}

void TXiButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // A new font makes the cached width stale; -1 forces textWidth() to measure again.
    if (event->type() == QEvent::FontChange)
        measuredWidth_ = -1;
}

QRect TXiButton::glyphRect() const
{
    if (glyph_.isNull())
        return {};
    const int left = (width() - contentWidth()) / 2;
    // A right glyph ends where the content block ends: in a 100-wide button with content 60 and a
    // 16-wide glyph, left is 20 and the glyph starts at 20 + 60 - 16 = 64.
    const int x = layout_ == TButtonLayout::blGlyphLeft ? left : left + contentWidth() - glyph_.width();
    return QRect(x, (height() - glyph_.height()) / 2, glyph_.width(), glyph_.height());
}

QRect TXiButton::captionRect() const
{
    const int textWidth = this->textWidth();
    int x = (width() - contentWidth()) / 2;
    // Only a left glyph pushes the caption right; with a right glyph the caption starts at the
    // block's left edge.
    if (!glyph_.isNull() && layout_ == TButtonLayout::blGlyphLeft)
        x += glyph_.width() + spacing_;
    return QRect(x, 0, textWidth, height());
}

QSize TXiButton::sizeHint() const
{
    const int textHeight = fontMetrics().height();
    // Eight pixels of height and sixteen of width surround the taller of text and glyph and the
    // content width.
    const int h = std::max(textHeight, glyph_.isNull() ? 0 : glyph_.height()) + 8;
    return QSize(contentWidth() + 16, h);
}

void TXiButton::paintEvent(QPaintEvent*)
{
    const TXiButtonColors c = xiButtonColors(scheme_);
    const bool down = isDown() || isChecked();
    // Without a focus rectangle the keyboard focus shows as the hot face.
    const bool focusLook = hasFocus() && !drrect_;
    const bool hot = ((hot_ && hotTrack_) || focusLook) && isEnabled();
    QColor top = down ? c.downTop : hot ? c.hotTop : c.faceTop;
    QColor bottom = down ? c.downBottom : hot ? c.hotBottom : c.faceBottom;
    QColor border = c.border;
    QColor textColor = c.text;
    if (!isEnabled()) {
        top = QColor(0xF4, 0xF4, 0xF4);
        bottom = QColor(0xDC, 0xDC, 0xDC);
        border = QColor(0xA8, 0xA8, 0xA8);
        textColor = QColor(0x90, 0x90, 0x90);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outer, 3, 3);

    // A glossy face: the upper half a little lighter than the lower one.
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0, top);
    // The stops at 0.49 and 0.5 make a sharp step at mid-height; a pressed face keeps its upper
    // half flat and lightens the lower one less.
    face.setColorAt(0.49, down ? top : top.darker(104));
    face.setColorAt(0.5, down ? bottom.lighter(104) : bottom.lighter(106));
    face.setColorAt(1, bottom);
    painter.fillPath(shape, face);
    if (focusLook && isEnabled()) {
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
        painter.setPen(QPen(border.darker(150), 2));
        painter.drawPath(inner);
    } else {
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QPoint shift = down ? QPoint(1, 1) : QPoint(0, 0);
    if (!glyph_.isNull())
        painter.drawImage(glyphRect().topLeft() + shift, glyph_);
    if (!text().isEmpty()) {
        painter.setPen(textColor);
        painter.setFont(font());
        painter.drawText(
            captionRect().translated(shift), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
    if (drrect_ && hasFocus()) {
        painter.setPen(QPen(textColor, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void TXiButton::setPopUpGo(bool on)
{
    popUpGo_ = on;
    // TabFocus keeps a mouse click from taking the focus; StrongFocus restores focus by both click
    // and Tab.
    setFocusPolicy(on ? Qt::TabFocus : Qt::StrongFocus);
}

void TXiButton::mousePressEvent(QMouseEvent* event)
{
    // Only the left button with PopUpGo and a live menu drops it at the pointer; QPointer makes
    // menu_ null once the menu is destroyed, so the press then goes to the button.
    if (event->button() == Qt::LeftButton && popUpGo_ && menu_) {
        event->accept();
        menu_->popup(event->globalPosition().toPoint());
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

bool TXiButton::dropMenu()
{
    if (!menu_)
        return false;
    menu_->popup(mapToGlobal(QPoint(0, height())));
    return true;
}

void TXiButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The keypad modifier is masked out so that keypad keys match the same combinations.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (popUpGo_ && menu_) {
        const bool drops = (key == Qt::Key_Down && mods == Qt::AltModifier) || (key == Qt::Key_F4 && mods == 0)
            || (key == Qt::Key_F10 && mods == Qt::ShiftModifier) || key == Qt::Key_Menu;
        if (drops) {
            dropMenu();
            event->accept();
            return;
        }
    }
    // Enter clicks as Space does (a drop-down button has no click handler, so a plain press
    // of it does nothing).
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == 0) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TXiButton::contextMenuEvent(QContextMenuEvent* event)
{
    // A keyboard request drops the menu below the button; a mouse request, or no menu, goes on to
    // QAbstractButton.
    if (event->reason() == QContextMenuEvent::Keyboard && popUpGo_ && dropMenu()) {
        event->accept();
        return;
    }
    QAbstractButton::contextMenuEvent(event);
}

void TXiButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void TXiButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void TXiButton::enterEvent(QEnterEvent* event)
{
    // hot_ follows the mouse even with hot tracking off; paintEvent decides whether it shows.
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TXiButton::leaveEvent(QEvent* event)
{
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace platform
