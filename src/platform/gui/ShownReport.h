#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace platform {

// For measuring start-up: when the environment variable OEE_REPORT_SHOWN is set, writes the
// line "step NAME WALL CPU PROCESS_CPU" to standard output, with the monotonic clock, the
// calling thread's CPU time and the CPU time of all the process's threads (those that have
// ended too) in nanoseconds, so that the probe can time each step of start-up. Does nothing
// otherwise.
inline void reportStartupStep(const char* name)
{
    static const bool wanted = qEnvironmentVariableIsSet("OEE_REPORT_SHOWN");
    if (!wanted)
        return;
    const auto nanoseconds = [](clockid_t clock) {
        timespec now {};
        clock_gettime(clock, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    };
    std::printf("step %s %lld %lld %lld\n", name, nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_THREAD_CPUTIME_ID),
        nanoseconds(CLOCK_PROCESS_CPUTIME_ID));
    std::fflush(stdout);
}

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
            reportStartupStep("paint");
            watched->removeEventFilter(this);
            // Queued, so that the children's paint and the flush to the screen come first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    reportStartupStep("shown");
                    std::fputs("shown\n", stdout);
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace platform
