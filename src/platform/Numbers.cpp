#include "platform/Numbers.h"

#include "platform/Errors.h"

#include <cfenv>
#include <cmath>

namespace platform {

namespace {

// 2^63 as an extended value: every finite value strictly below it converts to int64.
constexpr extended two63 = 9223372036854775808.0L;

// 2^52: below it every double is exact to a half, and every integer is a double.
constexpr extended two52 = 4503599627370496.0L;

std::int64_t checkedToInt64(extended integral)
{
    // Converting an extended value to an integer switches the x87 rounding mode twice, which
    // stalls the pipeline; an integral value below 2^52 converts exactly through a double.
    if (std::fabs(integral) < two52)
        return static_cast<std::int64_t>(static_cast<double>(integral));
    if (std::isnan(integral) || integral >= two63 || integral < -two63)
        throw EInvalidOp();
    return static_cast<std::int64_t>(integral);
}

} // namespace

std::int64_t Round(extended x)
{
    // A value that a double holds exactly (every float and every integer below 2^53 among
    // them) rounds the same in double arithmetic, a single rounding instruction, where
    // nearbyintl saves and restores the whole x87 environment. Both honour the current
    // rounding mode, which this program never changes from round-to-nearest-even, and
    // raise no inexact flag.
    const auto d = static_cast<double>(x);
    if (d == x && std::fabs(d) < static_cast<double>(two52))
        return static_cast<std::int64_t>(std::nearbyint(d));
    return checkedToInt64(std::nearbyintl(x));
}

std::int64_t RoundSaturated(extended x)
{
    if (std::isnan(x))
        return 0;
    const extended r = std::nearbyintl(x);
    if (r >= two63)
        return INT64_MAX;
    if (r < -two63)
        return INT64_MIN;
    return static_cast<std::int64_t>(r);
}

std::int64_t Trunc(extended x)
{
    if (std::fabs(x) < two52) {
        // The nearest double lies on the same side of every integer as x, or on the integer
        // itself; only that last case, past x, needs a step back toward zero.
        const auto t = static_cast<std::int64_t>(static_cast<double>(x));
        if (x >= 0)
            return static_cast<extended>(t) > x ? t - 1 : t;
        return static_cast<extended>(t) < x ? t + 1 : t;
    }
    return checkedToInt64(std::truncl(x));
}

std::int32_t Round32(extended x)
{
    return wrap32(Round(x));
}

std::int32_t div32(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        throw EDivByZero();
    return wrap32(std::int64_t { a } / b);
}

std::int32_t mod32(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        throw EDivByZero();
    return wrap32(std::int64_t { a } % b);
}

extended floatDiv(extended a, extended b)
{
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return a / b;
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t { a } * b; // fits: |a*b| <= 2^62
    std::int64_t q = product / c;
    const std::int64_t r = product % c;
    // Halves away from zero: compare twice the remainder with the divisor.
    const std::uint64_t twiceR = 2 * static_cast<std::uint64_t>(r < 0 ? -r : r);
    const std::uint64_t absC = static_cast<std::uint64_t>(c < 0 ? -std::int64_t { c } : std::int64_t { c });
    if (twiceR >= absC)
        q += ((product < 0) != (c < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<std::int32_t>(q);
}

} // namespace platform
