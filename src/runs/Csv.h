#pragma once

#include "runs/Columns.h"
#include "runs/LineReader.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <cstdint>
#include <memory>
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
    // Stateless: a sequence cut off at the record's end is invalid, not held for the next.
    QStringDecoder utf8_ { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
    bool invalidUtf8_ = false;
};

// The cell as written, without the "'" that protected a formula-like text.
QStringView unprotectedText(QStringView cell);

// Appends one cell: quoted when it holds the separator, a quote or a line break, or when
// the format quotes every field; a text protected when the format asks for it.
void appendCsvCell(QString& line, QStringView text, CellKind kind, const CsvFormat& format);

// One record of CSV made straight in UTF-8, for a writer that sends its lines on as bytes:
// each cell as appendCsvCell makes it, encoded as a stateless QStringEncoder encodes it.
class Utf8CsvLine {
public:
    explicit Utf8CsvLine(const CsvFormat& format);

    // Starts a new record.
    void clear()
    {
        size_ = 0;
        cells_ = 0;
    }
    // Appends the cell, after a separator unless it is the record's first.
    void appendCell(QStringView text, CellKind kind);
    // Appends the run's cell of `column`, as appendCell of its written text would.
    void appendColumn(const Column& column, const Run& run, NumberStyle style);
    void append(char c)
    {
        reserve(1);
        bytes_[size_++] = c;
    }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    // Writes the separator the cell needs, with room for `room` bytes of the cell after it;
    // returns where the cell goes.
    char* beginCell(std::size_t room);
    // Appends a number cell of ASCII characters.
    void appendNumber(const char* begin, const char* end);
    // Makes room for `more` bytes past the end.
    void reserve(std::size_t more)
    {
        if (capacity_ - size_ < more)
            grow(more);
    }
    void grow(std::size_t more);

    CsvFormat format_;
    char separator_[4] = {};
    std::size_t separatorSize_ = 0;
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    qsizetype cells_ = 0;
    QString cell_; // a written cell on its way
};

} // namespace runs
