#include "runs/Csv.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    spans_.clear();
    // An unquoted field is copied whole, a quoted one without its quotes: the cells never
    // take more room than the record, so they are written into room made once.
    text_.resize(record.size());
    QChar* const out = text_.data();
    qsizetype w = 0;
    qsizetype i = 0;
    const qsizetype n = record.size();
    const QChar* const in = record.data();
    for (;;) {
        const qsizetype from = w;
        if (i < n && in[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = in[i++];
                if (c != u'"') {
                    out[w++] = c;
                } else if (i < n && in[i] == u'"') {
                    out[w++] = u'"';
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
            if (i < n && in[i] != separator) {
                const QString reason
                    = QStringLiteral("text after the closing quote of field %1").arg(spans_.size() + 1);
                clear();
                return reason;
            }
        } else {
            // Fields are short: a plain loop beats a search that is set up for each.
            while (i < n && in[i] != separator)
                out[w++] = in[i++];
        }
        spans_.emplace_back(from, w - from);
        if (i >= n) {
            text_.resize(w);
            return {};
        }
        ++i; // the separator
    }
}

bool CsvRecordReader::next(QString& record, QString& problem)
{
    problem.clear();
    if (!lines_.next(record_))
        return false;
    firstLine_ = lines_.lineNumber();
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
    // Decoded into the caller's text, whose room is kept from record to record.
    utf8_.resetState();
    record.resize(utf8_.requiredSpace(record_.size()));
    QChar* const end = utf8_.appendToBuffer(record.data(), record_);
    record.resize(end - record.constData());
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

// A unit that makes its cell quoted: the separator, a quote or a line break.
bool makesQuoted(char16_t c, char16_t separator)
{
    return c == separator || c == u'"' || c == u'\n' || c == u'\r';
}

bool needsQuotes(QStringView text, const CsvFormat& format)
{
    if (format.quoteAll)
        return true;
    return std::any_of(
        text.begin(), text.end(), [&](QChar c) { return makesQuoted(c.unicode(), format.separator.unicode()); });
}

bool needsProtection(QStringView text, CellKind kind, const CsvFormat& format)
{
    return format.formulaSafe && kind == CellKind::Text && needsQuoteMark(text);
}

} // namespace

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

namespace {

// Writes `text` in UTF-8 at `out` and returns the end: at most three bytes a unit (a
// surrogate pair takes four for two), four for a quote doubled. A lone surrogate becomes
// U+FFFD, as QStringEncoder writes it. Inside quotes (`Quoted`) each quote is doubled;
// outside, a unit that makes the cell quoted stops the writing and gives nullptr.
template <bool Quoted> char* writeUtf8(const char16_t* in, const char16_t* const end, char* out, char16_t separator)
{
#if defined(__SSE2__)
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i sep = _mm_set1_epi16(static_cast<short>(separator));
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
#endif
    while (in != end) {
#if defined(__SSE2__)
        // Eight ASCII units at a time, up to the first unit that needs more.
        while (end - in >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            __m128i stop = _mm_or_si128(_mm_cmpeq_epi16(v, quote),
                _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(v, nonAscii), _mm_setzero_si128()), _mm_set1_epi16(-1)));
            if constexpr (!Quoted) {
                stop = _mm_or_si128(stop,
                    _mm_or_si128(
                        _mm_cmpeq_epi16(v, sep), _mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr))));
            }
            if (_mm_movemask_epi8(stop) != 0)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
            in += 8;
            out += 8;
        }
        if (in == end)
            break;
#endif
        char32_t c = *in++;
        if (!Quoted && makesQuoted(static_cast<char16_t>(c), separator))
            return nullptr;
        if (c < 0x80) {
            if (Quoted && c == u'"')
                *out++ = '"';
            *out++ = static_cast<char>(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && in != end && QChar::isLowSurrogate(*in))
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), *in++);
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
        } else {
            if (c < 0x10000) {
                *out++ = static_cast<char>(0xE0 | (c >> 12));
            } else {
                *out++ = static_cast<char>(0xF0 | (c >> 18));
                *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            }
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

Utf8CsvLine::Utf8CsvLine(const CsvFormat& format)
    : format_(format)
{
    const char16_t separator = format.separator.unicode();
    separatorSize_
        = static_cast<std::size_t>(writeUtf8<true>(&separator, &separator + 1, separator_, separator) - separator_);
}

void Utf8CsvLine::grow(std::size_t more)
{
    const std::size_t capacity = std::max(2 * capacity_, size_ + more + 256);
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy(bytes_.get(), bytes_.get() + size_, bytes.get());
    bytes_ = std::move(bytes);
    capacity_ = capacity;
}

char* Utf8CsvLine::beginCell(std::size_t room)
{
    reserve(separatorSize_ + room);
    char* out = bytes_.get() + size_;
    if (cells_++ > 0) {
        for (std::size_t k = 0; k < separatorSize_; ++k)
            *out++ = separator_[k];
    }
    return out;
}

void Utf8CsvLine::appendCell(QStringView text, CellKind kind)
{
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t separator = format_.separator.unicode();
    // Two quotes, a protecting quote and the text.
    char* const out = beginCell(3 + static_cast<std::size_t>(text.size()) * 4);
    const bool protect = needsProtection(text, kind, format_);
    // Most cells need no quotes: written as they stand, and again in quotes when a unit
    // turns out to need them.
    char* cellEnd = nullptr;
    if (!format_.quoteAll) {
        char* p = out;
        if (protect)
            *p++ = '\'';
        cellEnd = writeUtf8<false>(begin, end, p, separator);
    }
    if (!cellEnd) {
        char* p = out;
        *p++ = '"';
        if (protect)
            *p++ = '\'';
        p = writeUtf8<true>(begin, end, p, separator);
        *p++ = '"';
        cellEnd = p;
    }
    size_ = static_cast<std::size_t>(cellEnd - bytes_.get());
}

void Utf8CsvLine::appendNumber(const char* begin, const char* end)
{
    const char16_t separator = format_.separator.unicode();
    bool quoted = format_.quoteAll;
    for (const char* c = begin; c != end && !quoted; ++c)
        quoted = makesQuoted(static_cast<unsigned char>(*c), separator);
    char* out = beginCell(2 + static_cast<std::size_t>(end - begin));
    if (quoted)
        *out++ = '"';
    for (const char* c = begin; c != end; ++c) // a few digits: no call for them
        *out++ = *c;
    if (quoted)
        *out++ = '"';
    size_ = static_cast<std::size_t>(out - bytes_.get());
}

void Utf8CsvLine::appendColumn(const Column& column, const Run& run, NumberStyle style)
{
    if (column.value) {
        const CellValue value = column.value(run);
        char digits[48];
        switch (value.type) {
        case CellValue::Type::Text:
            appendCell(value.text, column.kind);
            return;
        case CellValue::Type::Whole: {
            const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value.whole);
            appendNumber(digits, end);
            return;
        }
        case CellValue::Type::Percent:
            if (style.decimalSeparator.unicode() < 0x80) {
                char* const end = writeShortestFloat(value.percent, digits);
                std::replace(digits, end, '.', static_cast<char>(style.decimalSeparator.unicode()));
                appendNumber(digits, end);
                return;
            }
            break;
        case CellValue::Type::Written:
            break;
        }
    }
    cell_.resize(0);
    column.write(run, style, cell_);
    appendCell(cell_, column.kind);
}

} // namespace runs
