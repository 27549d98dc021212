/*
 * Reads the current moment from an installed test clock if present, otherwise from Qt's local
 * time. Sets the system clock through an installed call or clock_settime, splitting milliseconds
 * since 1970 into seconds and nanoseconds.
 */
#include "platform/Clock.h"

#include <QDateTime>

namespace platform {

TDateTime Clock::now()
{
    const ClockFunction& c = ClockHook::installed();
    return c ? c() : fromQDateTime(QDateTime::currentDateTime());
}

bool Clock::setLocalTime(const QDateTime& local)
{
    if (!local.isValid())
        return false;
    const qint64 ms = local.toMSecsSinceEpoch();
    // Floor division, so that moments before 1970 keep a non-negative nanosecond part.
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    // For example, -1500 ms gives -1 s and -500 ms, which becomes -2 s and 500 ms.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    timespec ts {};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(rest * 1000000);
    const ClockSetCall& call = ClockSetCallHook::installed();
    return (call ? call(CLOCK_REALTIME, &ts) : ::clock_settime(CLOCK_REALTIME, &ts)) == 0;
}

} // namespace platform
