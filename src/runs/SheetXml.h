#pragma once

#include <QStringView>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The XML of one worksheet, made straight into bytes cell by cell: the caller hands the
// bytes on in chunks as they grow (take()), so that a sheet of any size streams through.
namespace runs {

class SheetXml {
public:
    // The start of the sheet: its first row frozen, the columns' widths in characters.
    void begin(std::span<const double> widths, bool selected);
    void end();

    // Cells go into the row begun last, in the order of their columns; a row without cells
    // is left out.
    void beginRow(std::int64_t row);
    void endRow();
    // A number as the shortest text that reads back to it.
    void number(std::size_t column, double value, int style);
    // A number with the 16 significant digits spreadsheets keep.
    void number16(std::size_t column, double value, int style);
    // A text that needs no escape of its characters (see sheet::escapedText), as an inline
    // string: never a formula.
    void text(std::size_t column, QStringView text, int style = 0);

    std::string& bytes() { return out_; }

private:
    void cellStart(std::size_t column, int style);
    void value(const char* begin, const char* end);

    std::string out_;
    std::vector<std::string> columnNames_;
    std::string row_; // the digits of the row begun
    std::size_t rowStart_ = 0;
    bool rowHasCells_ = false;
};

} // namespace runs
