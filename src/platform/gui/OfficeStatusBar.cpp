/*
 * Draws a row of fixed-width panels side by side from x = 0. Each panel holds a mark-up layout
 * that relayout rebuilds whenever its text, the bar style or the font changes. Painting, link
 * hit-testing and textParts all find a panel's text through panelRect and textOrigin, so they
 * agree on where each layout sits. Colours come from look(), which maps the style to a fixed
 * palette.
 */
#include "platform/gui/OfficeStatusBar.h"

#include "platform/gui/Accessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace platform {

namespace {

// Pixels from a panel's left edge to the start of its text.
constexpr int textIndent = 6;

} // namespace

TAdvOfficeStatusBar::TAdvOfficeStatusBar(QWidget* parent)
    : LinkWidget(parent)
{
    accessibility::install();
    // paintEvent fills the whole rect with the gradient, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TAdvOfficeStatusBar::addPanel(int width, const QString& markup)
{
    // A negative width is clamped to 0. The layout is built before the panel is moved into the
    // vector.
    Panel panel { std::max(0, width), markup, {} };
    relayout(panel);
    panels_.push_back(std::move(panel));
    update();
    // The new panel is the last one, so its index is the count minus one.
    return panelCount() - 1;
}

QString TAdvOfficeStatusBar::panelText(int index) const
{
    return index >= 0 && index < panelCount() ? panels_[static_cast<size_t>(index)].text : QString();
}

void TAdvOfficeStatusBar::setPanelText(int index, const QString& markup)
{
    if (index < 0 || index >= panelCount())
        return;
    Panel& panel = panels_[static_cast<size_t>(index)];
    // The layout is rebuilt and repainted even for unchanged text. The NameChanged event goes out
    // only when the text really changed and something is listening.
    const bool changed = markup != panel.text;
    panel.text = markup;
    relayout(panel);
    update();
    if (changed && accessibility::listening()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        accessibility::notify(event);
    }
}

QRect TAdvOfficeStatusBar::panelRect(int index) const
{
    if (index < 0 || index >= panelCount())
        return {};
    int left = 0;
    // Panels have no gaps: widths 100 and 50 put panel 2 at x = 150. Every panel is as high as the
    // widget.
    for (int i = 0; i < index; ++i)
        left += panels_[static_cast<size_t>(i)].width;
    return QRect(left, 0, panels_[static_cast<size_t>(index)].width, height());
}

void TAdvOfficeStatusBar::setBarStyle(Style style)
{
    style_ = style;
    for (Panel& panel : panels_)
        relayout(panel);
    update();
}

TAdvOfficeStatusBar::Look TAdvOfficeStatusBar::look() const
{
    // Each Look lists, in order: gradient top, gradient bottom, dark separator, light separator,
    // text colour, link colour.
    if (style_ == Style::Obsidian)
        return { QColor(0x5A, 0x5E, 0x64), QColor(0x2B, 0x2D, 0x31), QColor(0x1A, 0x1B, 0x1D), QColor(0x78, 0x7C, 0x82),
            QColor(Qt::white), QColor(Qt::white) };
    return { QColor(0xE3, 0xEF, 0xFF), QColor(0xB9, 0xD3, 0xF2), QColor(0x8D, 0xAE, 0xD9), QColor(Qt::white),
        QColor(0x15, 0x42, 0x8B), QColor(0x00, 0x33, 0xCC) };
}

void TAdvOfficeStatusBar::relayout(Panel& panel) const
{
    const Look l = look();
    // Options are font, text colour, link colour and no extra line spacing. keepShapes stays off
    // and no previous layout is reused.
    panel.layout = markup::layOut(panel.text, { font(), l.text, l.link, 0 });
}

QPoint TAdvOfficeStatusBar::textOrigin(int index) const
{
    const QRect r = panelRect(index);
    // Text is centred vertically: a 22-pixel bar with a 16-pixel-high layout puts the origin 3
    // pixels down.
    const int textHeight = panels_[static_cast<size_t>(index)].layout.size.height();
    return QPoint(r.left() + textIndent, r.top() + (r.height() - textHeight) / 2);
}

QString TAdvOfficeStatusBar::linkAt(QPoint point) const
{
    for (int i = 0; i < panelCount(); ++i) {
        // Panels don't overlap, so the first one containing the point is the only one. The point
        // is shifted into that layout's coordinates.
        if (!panelRect(i).contains(point))
            continue;
        return markup::linkAt(panels_[static_cast<size_t>(i)].layout, point - textOrigin(i));
    }
    return {};
}

std::vector<LinkWidget::TextPart> TAdvOfficeStatusBar::textParts() const
{
    std::vector<TextPart> parts;
    for (int i = 0; i < panelCount(); ++i) {
        const Panel& panel = panels_[static_cast<size_t>(i)];
        // Link areas are placed at the same origin that painting uses, so they line up with the
        // drawn runs.
        parts.push_back({ panel.text, panelRect(i), linksOf(panel.layout, textOrigin(i)) });
    }
    return parts;
}

QSize TAdvOfficeStatusBar::sizeHint() const
{
    int width = 0;
    for (const Panel& panel : panels_)
        width += panel.width;
    // Four pixels over the font's line height leave room around the text.
    return QSize(width, fontMetrics().height() + 4);
}

void TAdvOfficeStatusBar::paintEvent(QPaintEvent*)
{
    const Look l = look();
    QPainter painter(this);
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0, l.top);
    face.setColorAt(1, l.bottom);
    painter.fillRect(rect(), face);
    painter.setPen(l.separatorDark);
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < panelCount(); ++i) {
        const QRect r = panelRect(i);
        painter.save();
        // The clip keeps text off the panel's top and left edge pixels and off the two right-hand
        // separator columns. save/restore keeps it from clipping the separators.
        painter.setClipRect(r.adjusted(1, 1, -2, 0));
        markup::paint(painter, panels_[static_cast<size_t>(i)].layout, textOrigin(i));
        painter.restore();
        // No separator follows the last panel.
        if (i + 1 < panelCount()) {
            painter.setPen(l.separatorDark);
            painter.drawLine(r.right() - 1, 3, r.right() - 1, height() - 4);
            painter.setPen(l.separatorLight);
            painter.drawLine(r.right(), 3, r.right(), height() - 4);
        }
    }
}

void TAdvOfficeStatusBar::changeEvent(QEvent* event)
{
    LinkWidget::changeEvent(event);
    // Layouts are measured with font(), so a font change must rebuild every panel.
    if (event->type() == QEvent::FontChange) {
        for (Panel& panel : panels_)
            relayout(panel);
        update();
    }
}

} // namespace platform
