// The 8-bit code-page conversions.
#include "FuzzText.h"
#include "platform/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // Every byte is one character and survives the round trip.
    const QString text = platform::fromAnsi(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    FUZZ_CHECK(platform::toAnsiKeepingUndefinedBytes(text) == bytes);

    // Any UTF-16 text gives one byte per character (a lone surrogate is one character).
    const QString any = fuzz::decode(data, size);
    FUZZ_CHECK(platform::toAnsi(any).size() == any.toUcs4().size());

    // Single-byte code pages convert byte for byte.
    FUZZ_CHECK(platform::convertCodePage(bytes, "CP1250", "ISO-8859-2").size() == bytes.size());
    FUZZ_CHECK(platform::convertCodePage(bytes, "ISO-8859-2", "CP1250", '_').size() == bytes.size());
    return 0;
}
