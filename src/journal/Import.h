#pragma once

#include "journal/Store.h"
#include "runs/Columns.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Runs from a spreadsheet file (CSV separated by ";" or ",", or a workbook) into the journal:
// the header mapped onto the runs' layout, every line read and checked, every run computed
// again with the model. Result columns in the file are only compared with that computation.
// The whole file is stored as one transaction, or nothing of it is.
namespace journal {

// A line that cannot be imported; line 1 is the header. `column` is empty when the line
// as a whole is wrong.
struct ImportProblem {
    std::int64_t line = 0;
    QString column;
    QString reason;
};

// A result the file gives that the computation of its inputs does not.
struct ImportMismatch {
    std::int64_t line = 0;
    QString column;
    QString inFile;
    QString computed;
};

struct ImportReport {
    std::int64_t runs = 0; // lines read as runs, good or not
    std::int64_t stored = 0;
    std::int64_t problemCount = 0;
    std::int64_t mismatchCount = 0;
    std::vector<ImportProblem> problems; // the first ImportOptions::maxListed
    std::vector<ImportMismatch> mismatches; // likewise
    bool ok() const { return problemCount == 0; }
};

struct ImportOptions {
    // The layout's column that each of the file's columns fills, by position ("" leaves the
    // file's column out); empty: each column by its own name.
    QStringList mapping;
    QDateTime now; // `saved_at` of the runs without one; the current time when invalid
    QString user; // `saved_by` of the runs without one; the user's name when empty
    std::size_t maxListed = 1000;
    // Told of every problem and disagreement as it is found, also beyond maxListed; during
    // importRuns, on the thread the store reads the file on, which need not be the caller's.
    std::function<void(const ImportProblem&)> onProblem;
    std::function<void(const ImportMismatch&)> onMismatch;
};

// The names in the file's header; the reason when the file cannot be read.
QString readImportHeader(const QString& path, QStringList& header);

// The mapping of a header by the layout's own names: each known name to its column, an
// unknown one to "".
QStringList mappingByName(const QStringList& header);

// Reads and checks the whole file and stores nothing.
ImportReport checkImport(const QString& path, const ImportOptions& options);

// Reads the file and stores its runs as one transaction when every line is good; with any
// problem the journal stays as it was and the report tells why. A failure of the store
// raises journal::Error, also with the journal unchanged.
ImportReport importRuns(Store& store, const QString& path, const ImportOptions& options);

} // namespace journal
