#pragma once

#include "platform/Numbers.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QVarLengthArray>
#include <cstdint>

namespace platform {

// The separators a number-format pattern writes for "." and ",".
struct FormatSettings {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';

    static FormatSettings fromLocale(const QLocale& locale);
    // The user's settings: those of the default locale (QLocale()), which is the
    // system's unless the program or a test has set another.
    static FormatSettings current();
    static FormatSettings c() { return {}; }
};

// A number-format pattern, parsed once:
//   "0"  a digit always written; "#" a digit written only when significant;
//   "."  the place of the decimal separator; "," anywhere in the integer part turns on
//        thousands separators; text in '...' or "..." and every other character
//        (including "%", which does not multiply) is written as it stands.
// Callers that format often keep one, so formatting a number does no work that depends
// on the pattern's text alone.
class NumberPattern {
public:
    explicit NumberPattern(const QString& pattern);

    const QString& text() const { return text_; }

private:
    friend void AppendFormatFloat(
        QString& out, const NumberPattern& pattern, extended value, const FormatSettings& settings);

    struct Token {
        enum Kind : std::uint8_t { Literal, Number, Decimal } kind;
        // A literal's characters in text_.
        std::int32_t from;
        std::int32_t size;
    };

    QString text_;
    QVarLengthArray<Token, 16> tokens_;
    int minInt_ = 0;
    int maxFrac_ = 0;
    int minFrac_ = 0;
    bool thousands_ = false;
};

// Formats value with a pattern. The value is rounded to the pattern's number of decimals,
// halves away from zero on its exact binary value. A minus sign precedes the digits when
// the written number is not zero.
QString FormatFloat(
    const NumberPattern& pattern, extended value, const FormatSettings& settings = FormatSettings::current());
// The same for a pattern given as text, parsed on every call.
QString FormatFloat(const QString& pattern, extended value, const FormatSettings& settings = FormatSettings::current());
// Appends the text of FormatFloat(pattern, value, settings) to out, without a text of its own.
void AppendFormatFloat(QString& out, const NumberPattern& pattern, extended value, const FormatSettings& settings);

// The pattern of a number with exactly `decimals` decimals ("0", "0.0", "0.00", ...), made
// once; decimals are taken within 0..9.
const NumberPattern& fixedDecimalsPattern(int decimals);

} // namespace platform
