/*
 * Splits a positive number of seconds into days, hours and whole minutes, dropping leftover
 * seconds. Going back, the parts are summed in 64 bits and passed to platform::saturate32.
 */
#include "ui/TimeSplit.h"

#include "platform/Numbers.h"

// For example, 90061 gives 1 day, 1 hour and 1 minute, and zero or a negative number gives all
// zeros.
TimeSplit TimeSplit::fromSeconds(std::int32_t seconds)
{
    TimeSplit t;
    if (seconds <= 0)
        return t;
    std::int32_t rest = seconds;
    if (seconds >= 86400) {
        t.days = seconds / 86400;
        rest = seconds - t.days * 86400;
    }
    t.hours = rest / 3600;
    rest -= t.hours * 3600;
    t.minutes = rest / 60;
    return t;
}

std::int32_t TimeSplit::toSeconds() const
{
    return platform::saturate32(
        std::int64_t { minutes } * 60 + std::int64_t { hours } * 3600 + std::int64_t { days } * 86400);
}
