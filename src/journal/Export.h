#pragma once

#include "journal/Store.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// The journal's runs as a spreadsheet file: every column of the runs' layout, in the
// journal's default order, read from the store a page at a time so that memory stays flat.
namespace journal {

enum class FileFormat {
    Xlsx, // a sheet of runs and one of the roll-up
    CsvSemicolon, // ";" with a decimal comma
    CsvComma, // "," with a decimal point
};

// The format a file's name tells: ".xlsx", or ".csv" in the style of `separator` (";" or
// ","); none for another name or separator.
std::optional<FileFormat> formatOfName(const QString& path, QChar separator = u';');

struct ExportOptions {
    Filter filter;
    Grouping grouping = Grouping::None; // of the workbook's roll-up sheet
    FileFormat format = FileFormat::CsvSemicolon;
};

// Writes the filtered runs to `path` and gives their number. A CSV file is UTF-8 with a byte
// order mark, every field quoted, texts that a spreadsheet would run as formulas protected;
// it replaces the file only once complete. A workbook holds the runs as typed cells and the
// roll-up by `grouping`. Raises journal::Error (the store) or platform::Error (the file).
std::int64_t exportRuns(Store& store, const QString& path, const ExportOptions& options);

} // namespace journal
