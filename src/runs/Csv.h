#pragma once

#include "runs/Columns.h"
#include "runs/LineReader.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <cstdint>
#include <utility>
#include <vector>

// Comma-separated values as RFC 4180 writes them, with ";" or "," between fields. A file
// separated by ";" writes its numbers with a decimal comma, one separated by "," with a
// decimal point.
namespace runs {

struct CsvFormat {
    QChar separator = u',';
    // Every field in quotes, not only those that need them.
    bool quoteAll = false;
    // A text cell beginning with "=", "+", "-", "@", a tab or a carriage return is written
    // with a leading "'", so that a spreadsheet shows it as text instead of running it; the
    // reader takes that one quote off again.
    bool formulaSafe = false;

    QChar decimalSeparator() const { return separator == u';' ? u',' : u'.'; }
    NumberStyle numberStyle() const { return { decimalSeparator() }; }
};

// The separator a header line tells: ";" when it has one outside quotes, "," otherwise.
QChar separatorOfHeader(QStringView header);

// The cells of one record, valid until the next split.
class CsvCells {
public:
    // Splits `record` (its line breaks inside quotes kept). Returns the reason when the
    // record is not well formed (text after a closing quote, or a quote left open), and
    // then holds no cells.
    QString split(QStringView record, QChar separator);
    void clear();
    qsizetype size() const { return static_cast<qsizetype>(spans_.size()); }
    QStringView at(qsizetype i) const
    {
        const auto [from, length] = spans_[static_cast<std::size_t>(i)];
        return QStringView(text_).mid(from, length);
    }

private:
    QString text_;
    std::vector<std::pair<qsizetype, qsizetype>> spans_;
};

// Reads the records of a file: a record whose quoted field holds a line break goes on over
// the next lines. Nothing but the current record is held.
class CsvRecordReader {
public:
    explicit CsvRecordReader(LineReader& lines)
        : lines_(lines)
    {
    }

    // The next record as text; false at the end of the file. A record that was cut at the
    // line limit, or whose quote stays open to the end of the file, is still given:
    // `problem` then holds the reason.
    bool next(QString& record, QString& problem);
    // The line the last record began on.
    std::int64_t firstLine() const { return firstLine_; }
    // Whether the last record held bytes that are not UTF-8 (given as U+FFFD).
    bool invalidUtf8() const { return invalidUtf8_; }

private:
    LineReader& lines_;
    QByteArray line_;
    QByteArray record_;
    std::int64_t firstLine_ = 0;
    QStringDecoder utf8_ { QStringDecoder::Utf8 };
    bool invalidUtf8_ = false;
};

// The cell as written, without the "'" that protected a formula-like text.
QStringView unprotectedText(QStringView cell);

// Appends one cell: quoted when it holds the separator, a quote or a line break, or when
// the format quotes every field; a text protected when the format asks for it.
void appendCsvCell(QString& line, QStringView text, CellKind kind, const CsvFormat& format);
// Makes the text appended to `line` from `start` on one such cell, for a cell written
// straight into its line: most cells need neither quotes nor protection.
void finishCsvCell(QString& line, qsizetype start, CellKind kind, const CsvFormat& format);

} // namespace runs
