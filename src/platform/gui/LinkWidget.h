#pragma once

#include "platform/gui/HtmlMarkup.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace platform {

// A widget that shows mark-up with links: a left press on a link opens it through ShellOpen
// and reports it in linkClicked(), and the pointer becomes a hand over a link. Subclasses
// only say where their links lie.
class LinkWidget : public QWidget {
    Q_OBJECT

public:
    explicit LinkWidget(QWidget* parent = nullptr);

    // The link under a point of the widget; empty when there is none.
    virtual QString linkAt(QPoint point) const = 0;

    // A link as a screen reader finds it: its text, where it lies and where it leads.
    struct LinkArea {
        QString text;
        QString href;
        QRect rect;
    };
    // One text of the widget with its links: a label has one, a status bar one a panel.
    struct TextPart {
        QString markup;
        QRect rect;
        std::vector<LinkArea> links;
    };
    virtual std::vector<TextPart> textParts() const = 0;

    // Opens a link as a left press on it does.
    void openLink(const QString& href);

Q_SIGNALS:
    void linkClicked(const QString& href);

protected:
    // The links of a laid-out text drawn at `origin`; the runs of one link make one area.
    static std::vector<LinkArea> linksOf(const markup::Layout& layout, QPoint origin);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

} // namespace platform
