// The twelve-digit date-time code.
#include "FuzzText.h"
#include "platform/Errors.h"
#include "util/Tmytime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString code = fuzz::decode(data, size);
    const bool digits
        = code.size() == 12 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    try {
        const Tmytime::TDateTime t = Tmytime::decode_date_time(code);
        if (!digits)
            FUZZ_CHECK(t == 0);
        else
            FUZZ_CHECK(Tmytime::date_time_code(t) == code);
    } catch (const platform::EConvertError&) {
        // Only a code of digits whose date or time does not exist is refused.
        FUZZ_CHECK(digits);
    }
    return 0;
}
