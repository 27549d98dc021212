#pragma once

#include "platform/DateTime.h"
#include "platform/Hook.h"

#include <ctime>
#include <functional>

// The library's one clock. Every reading of "now" goes through Clock::now(), so tests can
// fix the moment; every request to set the computer's clock goes through one replaceable
// system call, so tests never change the machine's time.
namespace platform {

using ClockFunction = std::function<TDateTime()>;
// Has the signature of clock_settime: 0 on success, -1 with errno set on refusal.
using ClockSetCall = std::function<int(clockid_t, const timespec*)>;

class Clock {
public:
    // The current local date and time.
    static TDateTime now();
    // Asks the operating system to set its clock to the local wall-clock time `local`.
    // False when `local` is not a valid moment or the system refuses.
    static bool setLocalTime(const QDateTime& local);
};

using ClockHook = Hook<ClockFunction, struct ClockTag>;
using ClockSetCallHook = Hook<ClockSetCall, struct ClockSetCallTag>;

// Replace the clock or the system call; each returns the previous one. An empty function
// restores the real one.
inline ClockFunction setClockForTesting(ClockFunction clock)
{
    return ClockHook::replace(std::move(clock));
}
inline ClockSetCall setClockSetCallForTesting(ClockSetCall call)
{
    return ClockSetCallHook::replace(std::move(call));
}

// Fixes "now" while in scope.
class ScopedClock : public ClockHook::Scoped {
public:
    using ClockHook::Scoped::Scoped;
    explicit ScopedClock(TDateTime fixed)
        : Scoped([fixed] { return fixed; })
    {
    }
};

using ScopedClockSetCall = ClockSetCallHook::Scoped;

} // namespace platform
