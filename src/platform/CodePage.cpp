#include "platform/CodePage.h"

#include <array>
#include <iconv.h>
#include <memory>

namespace platform {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Iconv = std::unique_ptr<void, IconvCloser>;

Iconv openIconv(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return Iconv(cd);
}

// Converts the single byte b; the length of what iconv made of it in out, or -1 when the
// source code page leaves b undefined or the target cannot hold it.
int convertByte(iconv_t cd, int b, char (&out)[8])
{
    char in = static_cast<char>(b);
    char* inPtr = &in;
    size_t inLeft = 1;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return -1;
    return static_cast<int>(outPtr - out);
}

constexpr unsigned char noByte = 0;

// Windows-1250 in both directions. Decoding gives an undefined byte its own value as code
// point; encoding knows only the characters the code page defines (and ASCII, U+0000 too).
struct Windows1250 {
    std::array<char16_t, 256> decode {};
    std::array<unsigned char, 0x10000> encode {};
    std::array<bool, 256> undefined {};

    Windows1250()
    {
        const Iconv cd = openIconv("UTF-16LE", "CP1250");
        for (int b = 0; b < 256; ++b) {
            char out[8];
            const bool defined = cd && convertByte(static_cast<iconv_t>(cd.get()), b, out) == 2;
            const auto c = defined
                ? char16_t(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8))
                : char16_t(b);
            decode[b] = c;
            undefined[b] = !defined;
            if (defined && c != 0)
                encode[c] = static_cast<unsigned char>(b);
        }
    }
};

const Windows1250& windows1250()
{
    static const Windows1250 tables;
    return tables;
}

QByteArray encode1250(const QString& text, bool keepUndefinedBytes)
{
    const Windows1250& cp = windows1250();
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    const char16_t* src = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* end = src + text.size();
    for (; src != end; ++src) {
        const char16_t c = *src;
        if (c == 0) {
            *dst++ = '\0';
            continue;
        }
        const unsigned char b = cp.encode[c];
        if (b != noByte || (keepUndefinedBytes && c < 256 && cp.undefined[c])) {
            *dst++ = static_cast<char>(b != noByte ? b : c);
            continue;
        }
        *dst++ = '?';
        // A surrogate pair is one code point and so one substitute.
        if (QChar::isHighSurrogate(c) && src + 1 != end && QChar::isLowSurrogate(src[1]))
            ++src;
    }
    out.truncate(dst - out.constData());
    return out;
}

} // namespace

QByteArray toAnsi(const QString& text)
{
    return encode1250(text, false);
}

QByteArray toAnsiKeepingUndefinedBytes(const QString& text)
{
    return encode1250(text, true);
}

QString fromAnsi(QByteArrayView bytes)
{
    const Windows1250& cp = windows1250();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (const char b : bytes)
        *dst++ = cp.decode[static_cast<unsigned char>(b)];
    return out;
}

QByteArray convertCodePage(const QByteArray& bytes, const char* from, const char* to, char substitute)
{
    const Iconv cd = openIconv(to, from);
    if (!cd)
        return {};
    // Both pages are single-byte: one table of 256 entries converts the whole text.
    std::array<char, 256> table {};
    for (int b = 0; b < 256; ++b) {
        char out[8];
        table[b] = convertByte(static_cast<iconv_t>(cd.get()), b, out) == 1 ? out[0] : substitute;
    }
    QByteArray result(bytes.size(), Qt::Uninitialized);
    char* dst = result.data();
    for (const char b : bytes)
        *dst++ = table[static_cast<unsigned char>(b)];
    return result;
}

} // namespace platform
