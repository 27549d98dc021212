#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The texts of cells and the values a spreadsheet keeps for them: the writer turns a text
// into a value only when these same rules give the identical text back, and the reader
// turns values into texts with them. Serial values count days as Excel does in its 1900
// date system (1 = 1900-01-01, with its false 1900-02-29 as 60), or in its 1904 system.
namespace runs::sheet {

enum class SerialKind {
    Date, // YYYY-MM-DD
    TimeOfDay, // HH:MM, or HH:MM:SS when it has seconds
    DateTime, // YYYY-MM-DDTHH:MM:SS, with a "Z" when kept in UTC
    Duration, // HH:MM:SS, the hours going on past 24
};

// The shortest text that reads back to `value`, in plain decimal notation with ".", and
// with at least `decimals` decimals.
QString numberText(double value, int decimals = 0);
// Whether `text` is what numberText writes for the number it reads as, even once stored:
// a quick test that holds for plain decimals of up to 15 significant digits.
bool isShortestText(QStringView text, int decimals = 0);
// The double a number's text stands for, or nothing when it is no plain number.
std::optional<double> numberOf(QStringView text);
// The double that a value written with 16 significant digits reads back as: what a value
// becomes in the file.
double asStored(double value);

// The text of a serial value, or nothing when it is no such value (negative, or beyond
// the calendar).
std::optional<QString> serialText(double serial, SerialKind kind, bool utc = false, bool date1904 = false);
// The serial value of a text in the form serialText writes; `utc` tells a date and time
// kept in UTC.
std::optional<double> serialOf(QStringView text, SerialKind kind, bool* utc = nullptr);

// Texts in the cells of a workbook escape characters XML cannot hold as _xHHHH_, and an
// underscore that would start such an escape as _x005F_.
QString escapedText(QStringView text);
QString unescapedText(QStringView text);

} // namespace runs::sheet
