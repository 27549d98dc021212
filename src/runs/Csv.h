#pragma once

#include "runs/Columns.h"
#include "runs/LineReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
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

// The cells of a record that is plain ASCII (see CsvRecordReader::plainAscii), each as its
// text and as its bytes, which are the same characters: valid until the next split.
class AsciiCells {
public:
    // Splits `record` at each `separator`, an ASCII character.
    void split(QByteArrayView record, char separator);
    qsizetype size() const { return static_cast<qsizetype>(ends_.size()); }
    QStringView text(qsizetype i) const
    {
        const auto [from, to] = span(i);
        return QStringView(text_.data() + from, to - from);
    }
    // Whether some cell holds a carriage return.
    bool anyCarriageReturn() const { return carriageReturn_; }
    std::string_view bytes(qsizetype i) const
    {
        const auto [from, to] = span(i);
        return std::string_view(bytes_ + from, static_cast<std::size_t>(to - from));
    }

private:
    std::pair<qsizetype, qsizetype> span(qsizetype i) const
    {
        const auto k = static_cast<std::size_t>(i);
        return { k == 0 ? 0 : ends_[k - 1] + 1, ends_[k] };
    }

    const char* bytes_ = nullptr;
    std::vector<char16_t> text_;
    std::vector<qsizetype> ends_; // where each cell ends: at its separator or the record's end
    bool carriageReturn_ = false;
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
    bool next(QString& record, QString& problem)
    {
        if (!read(problem))
            return false;
        decode(record);
        return true;
    }
    // The next record as bytes (`bytes`), as `next` reads it; `decode` gives its text.
    bool read(QString& problem);
    const QByteArray& bytes() const { return record_; }
    void decode(QString& record);
    // Whether the record read last is ASCII without a quote, so that its bytes are its
    // text and its cells lie between its separators as they stand.
    bool plainAscii() const { return plainAscii_; }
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
    bool plainAscii_ = false;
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

    // Drops every record.
    void clear()
    {
        size_ = 0;
        cells_ = 0;
    }
    // Starts a new record after those before it.
    void startRecord() { cells_ = 0; }
    // Appends the cell, after a separator unless it is the record's first.
    void appendCell(QStringView text, CellKind kind);
    // Appends a cell of `ascii`, ASCII characters other than '"' whose text is `text`, as
    // appendCell(text) would: most such cells are copied as they stand.
    void appendAsciiCell(QStringView text, std::string_view ascii, CellKind kind);
    // Appends `count` cells (one at least) that `cells` holds as this line writes them,
    // with its separator between them.
    void appendWritten(std::string_view cells, qsizetype count);
    // Appends the run's cell of `column`, as appendCell of its written text would.
    void appendColumn(const Column& column, const Run& run, NumberStyle style)
    {
        if (column.value)
            appendValue(column, column.value(run), run, style);
        else
            appendWrittenText(column, run, style);
    }
    // Appends the cell of `value`, the run's value of `column`, as appendColumn does. Inline,
    // so that a caller that knows the kind of value when it is compiled makes one direct call.
    void appendValue(const Column& column, const CellValue& value, const Run& run, NumberStyle style)
    {
        switch (value.type) {
        case CellValue::Type::Text:
            appendCell(value.text, column.kind);
            return;
        case CellValue::Type::Whole:
            appendWhole(value.whole, style);
            return;
        case CellValue::Type::Percent:
            if (appendPercent(value.percent, style))
                return;
            break;
        case CellValue::Type::Lines:
            if (appendPlainCell(value.text, column.kind))
                return;
            break;
        }
        appendWrittenText(column, run, style);
    }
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
    char* beginCell(std::size_t room)
    {
        reserve(sizeof separator_ + room);
        char* out = bytes_.get() + size_;
        if (cells_++ > 0) {
            std::memcpy(out, separator_, sizeof separator_);
            out += separatorSize_;
        }
        return out;
    }
    void appendWhole(std::int64_t value, NumberStyle style);
    // Appends the percentage when its decimal separator is ASCII and returns true; otherwise
    // appends nothing and returns false.
    bool appendPercent(float value, NumberStyle style);
    // Appends the cell of the text that the column writes.
    void appendWrittenText(const Column& column, const Run& run, NumberStyle style);
    // Appends the cell when it needs neither quotes nor protection and returns true;
    // otherwise appends nothing and returns false.
    bool appendPlainCell(QStringView text, CellKind kind);
    // Writes the cell at `out`, quoted where it needs it and protected when asked; returns
    // its end.
    char* writeCell(QStringView text, bool protect, char* out) const;
    // Ends the cell that ends at `end`.
    void endCell(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.get()); }
    // Appends a number cell whose ASCII characters `write(at)` writes at `at` (at most 48),
    // returning their end; quoted where the separator is among them.
    template <typename Write> void appendNumber(Write write, char16_t decimalSeparator);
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
    // Whether a number's characters may hold the separator, so that its cell needs a look.
    bool numbersMayNeedQuotes_ = false;
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    qsizetype cells_ = 0;
    QString cell_; // a written cell on its way
};

// Appends the result cells of a run, as appendColumn of each result column in turn does,
// with each column's kind of value known when compiled: no call through the column table
// and no choice by the kind of value, for the many runs of a batch. Defined beside the table.
void appendResultCells(Utf8CsvLine& line, const Run& run, NumberStyle style);

} // namespace runs
