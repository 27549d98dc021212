#include "runs/Csv.h"

namespace runs {

namespace {

bool startsLikeFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// A text that gets the protecting "'": one that starts like a formula, and one that would
// read as protected ("'" before such a text), so that its own quotes survive the reading.
bool needsQuoteMark(QStringView text)
{
    qsizetype marks = 0;
    while (marks < text.size() && text.at(marks) == u'\'')
        ++marks;
    return startsLikeFormula(text.mid(marks));
}

} // namespace

QChar separatorOfHeader(QStringView header)
{
    bool quoted = false;
    for (const QChar c : header) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u';' && !quoted)
            return u';';
    }
    return u',';
}

void CsvCells::clear()
{
    text_.resize(0);
    spans_.clear();
}

QString CsvCells::split(QStringView record, QChar separator)
{
    clear();
    qsizetype i = 0;
    const qsizetype n = record.size();
    for (;;) {
        const qsizetype from = text_.size();
        if (i < n && record[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = record[i++];
                if (c != u'"') {
                    text_.append(c);
                } else if (i < n && record[i] == u'"') {
                    text_.append(u'"');
                    ++i;
                } else {
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                clear();
                return QStringLiteral("a quoted field is not closed");
            }
            if (i < n && record[i] != separator) {
                const QString reason
                    = QStringLiteral("text after the closing quote of field %1").arg(spans_.size() + 1);
                clear();
                return reason;
            }
        } else {
            const qsizetype end = record.indexOf(separator, i);
            const qsizetype stop = end < 0 ? n : end;
            text_.append(record.mid(i, stop - i));
            i = stop;
        }
        spans_.emplace_back(from, text_.size() - from);
        if (i >= n)
            return {};
        ++i; // the separator
    }
}

bool CsvRecordReader::next(QString& record, QString& problem)
{
    problem.clear();
    if (!lines_.next(line_))
        return false;
    firstLine_ = lines_.lineNumber();
    record_ = line_;
    bool cut = lines_.lastLineCut();
    // An odd count of quotes leaves a quoted field open across the line break.
    bool open = (record_.count('"') % 2) != 0;
    while (open && !cut) {
        if (!lines_.next(line_)) {
            problem = QStringLiteral("a quoted field is not closed before the end of the file");
            break;
        }
        if (record_.size() + line_.size() + 1 > LineReader::defaultMaxLine) {
            cut = true;
            break;
        }
        record_.append('\n');
        record_.append(line_);
        cut = lines_.lastLineCut();
        if (line_.count('"') % 2 != 0)
            open = false;
    }
    if (cut)
        problem = QStringLiteral("longer than %1 bytes").arg(LineReader::defaultMaxLine);
    utf8_.resetState();
    record = utf8_(record_);
    invalidUtf8_ = utf8_.hasError();
    return true;
}

QStringView unprotectedText(QStringView cell)
{
    if (cell.size() >= 2 && cell.front() == u'\'' && needsQuoteMark(cell.mid(1)))
        return cell.mid(1);
    return cell;
}

namespace {

bool needsQuotes(QStringView text, const CsvFormat& format)
{
    if (format.quoteAll)
        return true;
    for (const QChar c : text) {
        if (c == format.separator || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

bool needsProtection(QStringView text, CellKind kind, const CsvFormat& format)
{
    return format.formulaSafe && kind == CellKind::Text && needsQuoteMark(text);
}

} // namespace

void finishCsvCell(QString& line, qsizetype start, CellKind kind, const CsvFormat& format)
{
    const QStringView text = QStringView(line).mid(start);
    if (!needsQuotes(text, format) && !needsProtection(text, kind, format))
        return;
    const QString cell = text.toString();
    line.truncate(start);
    appendCsvCell(line, cell, kind, format);
}

void appendCsvCell(QString& line, QStringView text, CellKind kind, const CsvFormat& format)
{
    const bool protect = needsProtection(text, kind, format);
    if (!needsQuotes(text, format)) {
        if (protect)
            line.append(u'\'');
        line.append(text);
        return;
    }
    line.append(u'"');
    if (protect)
        line.append(u'\'');
    for (const QChar c : text) {
        if (c == u'"')
            line.append(u'"');
        line.append(c);
    }
    line.append(u'"');
}

} // namespace runs
