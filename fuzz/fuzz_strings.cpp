// The string helpers on arbitrary UTF-16 text.
#include "FuzzText.h"
#include "util/TmyStr.h"

#include <QLocale>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input is cut into three texts, used as the subject, the text sought and its replacement.
    const QStringList in = fuzz::pieces(data, size, 3);
    const QString& str = in[0];
    const QString& old = in[1];
    const QString& replacement = in[2];
    const QLocale locale;

    // The occurrence test ignores case through the default locale's upper case, so a change is
    // expected only where the upper-cased subject contains the upper-cased sought text, and an
    // empty sought text must change nothing.
    const QString replaced = TmyStr::MyStringReplace(str, old, replacement);
    // A text that does not occur leaves the text as it is.
    if (old.isEmpty() || !locale.toUpper(str).contains(locale.toUpper(old)))
        FUZZ_CHECK(replaced == str);
    // Replacing a text that has no case by itself changes nothing.
    if (!old.isEmpty() && locale.toUpper(old) == old && locale.toLower(old) == old)
        FUZZ_CHECK(TmyStr::MyStringReplace(str, old, old) == str);
    // An empty sought text falls back to a space, so the character checks always have a character
    // to count.
    const QChar c = old.isEmpty() ? QChar(u' ') : old.at(0);
    FUZZ_CHECK(TmyStr::CountCharInStr(c, str) == str.count(c));
    FUZZ_CHECK(TmyStr::IsCharInString(c, str) == str.contains(c));
    FUZZ_CHECK(TmyStr::WordInString(str, c) >= 0);
    FUZZ_CHECK(!TmyStr::FirstWord(str).contains(u' '));
    // Accent removal and line-break removal are checked to keep the length, so each unit must
    // become exactly one unit.
    FUZZ_CHECK(TmyStr::WywalOgonki(str).size() == str.size());
    const QString oneLine = TmyStr::DeleteLineBreaks(str);
    FUZZ_CHECK(oneLine.size() == str.size() && !oneLine.contains(u'\r') && !oneLine.contains(u'\n'));
    if (!old.isEmpty())
        FUZZ_CHECK(!TmyStr::DeleteSubStringInString(old, str).contains(old));
    FUZZ_CHECK(!TmyStr::BezSpacji(str).contains(u' '));
    FUZZ_CHECK(!TmyStr::BezSpacjiZPrawej(str).endsWith(u' '));
    FUZZ_CHECK(!TmyStr::BezSpacjiZLewej(str).startsWith(u' '));
    // These calls check nothing; they only have to return on any input.
    TmyStr::WywalOstatniZnak(str, old);
    TmyStr::StrIsHex(str);
    TmyStr::StrIsAlpha(str);
    TmyStr::StrIsRealAlpha(str);

    const QByteArray bytes = str.toUtf8();
    const QByteArray sub = old.toUtf8();
    // Replacement length minus 8 can be negative, e.g. a 3-unit replacement gives -5, so the byte
    // helpers also meet negative counts.
    const std::int32_t n = static_cast<std::int32_t>(replacement.size()) - 8;
    FUZZ_CHECK(TmyStr::StrLeft(bytes, n).size() <= bytes.size());
    FUZZ_CHECK(TmyStr::StrRestOf(bytes, n).size() <= bytes.size());
    // Where the sought bytes occur, the part before, the sought bytes and the part after must
    // rebuild the whole text.
    const QByteArray after = TmyStr::StrAfter(sub, bytes);
    const QByteArray before = TmyStr::StrBefore(sub, bytes);
    if (!sub.isEmpty() && bytes.contains(sub))
        FUZZ_CHECK(before + sub + after == bytes);
    return 0;
}
