#pragma once

#include "runs/Columns.h"
#include "runs/Run.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Spreadsheet workbooks (Office Open XML) for the journal's exchange: written row by row so
// that a large journal never sits in memory, and read back into the texts the column layout
// reads, so that one set of column readers serves CSV and XLSX alike.
namespace runs {

// How a cell of a typed sheet is stored and shown.
enum class SheetCellType {
    Text,
    Integer,
    Decimal, // shown with two decimals
    Percent, // the number of percent (83.33), shown as such
    Date, // an Excel date from `date`
    Duration, // an Excel duration from `seconds`, shown [h]:mm:ss
};

struct SheetColumn {
    QString header;
    SheetCellType type = SheetCellType::Text;
    double width = 12; // in characters
};

// One cell of a typed sheet; which member counts follows its column's type. An empty
// `text` of a Text column, or `blank`, leaves the cell empty.
struct SheetCell {
    double number = 0;
    std::int64_t seconds = 0;
    QDate date;
    QString text;
    bool blank = false;
};

// Writes a workbook to `path`. Each sheet is written in one go: begin it, add its rows in
// order, then begin the next. Every method throws platform::Error with a message fit for
// the user when the file cannot be written; the file is only complete after close().
class XlsxWriter {
public:
    explicit XlsxWriter(const QString& path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // A sheet of runs with a header row of the columns' names: numbers as numbers with
    // number formats, the date as a date, the start as a time of day, `saved_at` as a date
    // and time, the duration texts of the results as Excel durations, texts as texts.
    void beginRunsSheet(const QString& name, std::span<const Column* const> columns);
    void addRun(const Run& run);

    // A sheet of typed cells with a header row, such as the roll-up of a grouping.
    void beginSheet(const QString& name, std::span<const SheetColumn> columns);
    void addRow(std::span<const SheetCell> cells);

    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the first sheet of a workbook row by row. Each cell comes as the text a CSV cell
// with "." as the decimal separator would hold: numbers in their shortest form, date cells
// as YYYY-MM-DD, time-of-day cells as HH:MM, date-and-time cells in ISO 8601, duration
// cells as HH:MM:SS, texts as written; an empty cell as an empty text. A number whose format
// shows a fixed number of decimals ("0.00") keeps at least those decimals, a time of day
// with seconds gives HH:MM:SS, a date and time formatted as UTC ends in "Z", and a boolean
// gives 1 or 0: so what the writer stores reads back as the identical text.
class XlsxReader {
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // An empty text when the workbook opened, the reason otherwise (not a workbook,
    // damaged, no sheet, too large).
    QString open(const QString& path);
    // The next row's cells; false at the end of the sheet. A row that cannot be read is
    // still given, with the reason in `problem`.
    bool next(std::vector<QString>& cells, QString& problem);
    // The spreadsheet's number of the row last given, from 1.
    std::int64_t rowNumber() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace runs
