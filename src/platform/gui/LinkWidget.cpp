/*
 * Gives link-bearing widgets their shared mouse handling. A left press at a point where the
 * subclass's linkAt finds a link emits linkClicked and passes the link to ShellOpen. Each move
 * sets or clears the hand cursor. linksOf merges a layout's link runs into areas for textParts.
 */
#include "platform/gui/LinkWidget.h"

#include "platform/gui/ErrorHandler.h"

#include "platform/Shell.h"

#include <QMouseEvent>
#include <QUrl>

namespace platform {

LinkWidget::LinkWidget(QWidget* parent)
    : QWidget(parent)
{
    // Moves without a pressed button must arrive too, for the hand over a link.
    setMouseTracking(true);
}

void LinkWidget::mousePressEvent(QMouseEvent* event)
{
    // Only a left press looks for a link. Any other button, or a press off every link, leaves href
    // empty and falls through to QWidget's own handling.
    const QString href = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    if (href.isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    openLink(href);
}

void LinkWidget::openLink(const QString& href)
{
    // The signal is emitted inside guarded before ShellOpen is called.
    guarded([this, &href] { Q_EMIT linkClicked(href); });
    ShellOpen(QUrl(href, QUrl::TolerantMode));
}

std::vector<LinkWidget::LinkArea> LinkWidget::linksOf(const markup::Layout& layout, QPoint origin)
{
    std::vector<LinkArea> links;
    const markup::Fragment* previous = nullptr;
    for (const markup::Fragment& f : layout.fragments) {
        if (!f.href.isEmpty()) {
            // Runs merge only when the fragment just before had the same href, so plain text
            // between two runs of one link splits it into two areas. The merged rect is the
            // bounding box of the runs, even across lines.
            if (previous && previous->href == f.href) {
                links.back().text += f.text;
                links.back().rect |= f.rect.translated(origin);
            } else {
                links.push_back({ f.text, f.href, f.rect.translated(origin) });
            }
        }
        previous = &f;
    }
    return links;
}

void LinkWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking makes this run on every move, so the cursor changes as soon as the pointer
    // crosses a link's edge.
    if (linkAt(event->position().toPoint()).isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

} // namespace platform
