#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>

namespace platform {

// For measuring start-up: when the environment variable OEE_REPORT_SHOWN is set, writes the
// line "shown" to standard output once the window's first paint has finished, that is when
// the user first sees it. Does nothing otherwise.
class ShownReport : public QObject {
public:
    explicit ShownReport(QWidget& window)
        : QObject(&window)
    {
        if (qEnvironmentVariableIsSet("OEE_REPORT_SHOWN"))
            window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so that the children's paint and the flush to the screen come first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    std::fputs("shown\n", stdout);
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace platform
