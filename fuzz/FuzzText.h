#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Turns a fuzzer's bytes into texts. The first byte chooses how the rest is read: UTF-8
// when it is even (so that seeds stay readable), raw UTF-16LE code units when it is odd
// (so that lone surrogates, NUL and any other unit can appear). The text is then cut at
// each U+0001 into as many pieces as a target asks for; the last piece keeps the rest.
namespace fuzz {

inline QString decode(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    if ((data[0] & 1) == 0)
        return QString::fromUtf8(rest, length);
    QString text(length / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>(std::uint8_t(rest[2 * i]) | std::uint8_t(rest[2 * i + 1]) << 8));
    return text;
}

inline QStringList pieces(const std::uint8_t* data, std::size_t size, qsizetype count)
{
    const QString text = decode(data, size);
    QStringList out;
    qsizetype from = 0;
    while (out.size() + 1 < count) {
        const qsizetype cut = text.indexOf(QChar(1), from);
        if (cut < 0)
            break;
        out.append(text.mid(from, cut - from));
        from = cut + 1;
    }
    out.append(text.mid(from));
    while (out.size() < count)
        out.append(QString());
    return out;
}

// A broken property: print what broke and abort, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::fail(#condition, __FILE__, __LINE__);                                                              \
    } while (false)
