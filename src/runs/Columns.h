#pragma once

#include "runs/Run.h"

#include <QChar>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>
#include <string_view>

// The one column layout of runs in files: the batch mode's input and output and the
// journal's export and import. One table drives reading and writing; a file's columns are
// named by their `name` in its header (CSV) or its keys (JSON Lines).
namespace runs {

enum class Part {
    Description, // where and when the run took place, and who kept it
    Input, // what the window's fields hold
    Result, // what the window shows
};

// How a cell is written: a number is bare in JSON and never protected as a formula; a
// text is a JSON string and may be protected.
enum class CellKind { Number, Text };

// The separators of the numbers in a file: "," in files separated by ";", "." otherwise.
struct NumberStyle {
    QChar decimalSeparator = u'.';
};

// A cell's value as `Column::write` writes it: a text as it stands, a whole number in
// decimal digits, a percentage with appendShortestFloat, or a text whose lines `write`
// joins into one (most such texts have one line, which stands as it is).
struct CellValue {
    enum class Type { Text, Whole, Percent, Lines };
    Type type;
    QStringView text;
    std::int64_t whole = 0;
    float percent = 0;
};

struct Column {
    QLatin1StringView name;
    Part part;
    CellKind kind;
    // Reads the cell into the run; an empty string when it read, the reason otherwise.
    // Results are computed, never read: nullptr.
    QString (*read)(QStringView cell, Run& run);
    // Appends the run's value as the cell's text.
    void (*write)(const Run& run, NumberStyle style, QString& out);
    // The run's value, for a writer that makes the cell's text itself; nullptr for the
    // columns whose text only `write` makes.
    CellValue (*value)(const Run& run);
    // A whole-number input's field and range, for readPlainWhole; nullptr for the others.
    std::int32_t recalculation::Inputs::*wholeField = nullptr;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

// Reads a cell of one to nine ASCII digits into a whole-number input column's field, as
// its `read` would, and returns true; false, with the run unchanged, for any other cell or
// column and for a number out of the column's range, which only `read` reads and explains.
inline bool readPlainWhole(const Column& column, std::string_view cell, Run& run)
{
    if (!column.wholeField || cell.empty() || cell.size() > 9)
        return false;
    std::int32_t value = 0; // nine digits stay below 2^31
    for (const char c : cell) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < column.minimum || value > column.maximum)
        return false;
    run.inputs.*column.wholeField = value;
    return true;
}

// Every column, in the order of a full record: the description, the inputs, the results.
std::span<const Column> columns();
std::span<const Column> columnsOf(Part part);
// The column named `name`, or nullptr.
const Column* findColumn(QStringView name);

// A run that holds the window's initial inputs and no description: what every column a
// file leaves out takes.
Run initialRun();
recalculation::Inputs initialInputs();

// The run's value of `column` as a cell's text.
QString cellText(const Column& column, const Run& run, NumberStyle style);

// The shortest text that reads back to the same single-precision value, in plain decimal
// notation with `decimalSeparator` ("nan", "inf" and "-inf" for those values).
void appendShortestFloat(float value, QChar decimalSeparator, QString& out);
// The same text with `point` for its decimal separator, written at `out` (room for 48
// characters); returns its end.
char* writeShortestFloat(float value, char* out, char point = '.');

} // namespace runs
