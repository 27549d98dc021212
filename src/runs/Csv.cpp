#include "runs/Csv.h"

#include <algorithm>
#include <bit>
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

namespace {

// Whether `bytes` are all ASCII and hold no quote.
bool isPlainAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')))) != 0)
            return false;
    }
#endif
    return std::all_of(p, end, [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '"'; });
}

} // namespace

void AsciiCells::split(QByteArrayView record, char separator)
{
    bytes_ = record.data();
    const auto n = static_cast<std::size_t>(record.size());
    ends_.clear();
    carriageReturn_ = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time: widened to UTF-16, and the separators among them found. The
    // last group ends at the record's end and overlaps the one before; a record shorter
    // than a group is padded.
    text_.resize(std::max<std::size_t>(n, 16));
    auto group = [&](const char* from, std::size_t at, unsigned fresh) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text_.data() + at), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text_.data() + at + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
        carriageReturn_ = carriageReturn_ || (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))) & fresh) != 0;
        for (auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator)))) & fresh;
             found != 0; found &= found - 1)
            ends_.push_back(static_cast<qsizetype>(at) + std::countr_zero(found));
    };
    std::size_t i = 0;
    for (; n - i >= 16; i += 16)
        group(bytes_ + i, i, 0xFFFF);
    if (i < n && n >= 16) {
        const std::size_t at = n - 16;
        group(bytes_ + at, at, (0xFFFFu << (i - at)) & 0xFFFF);
    } else if (i < n) {
        char padded[16] = {};
        std::copy(bytes_, bytes_ + n, padded);
        group(padded, 0, (1u << n) - 1);
    }
#else
    text_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = bytes_[i];
        text_[i] = static_cast<char16_t>(c);
        carriageReturn_ = carriageReturn_ || c == '\r';
        if (c == separator)
            ends_.push_back(static_cast<qsizetype>(i));
    }
#endif
    ends_.push_back(record.size());
}

bool CsvRecordReader::read(QString& problem)
{
    problem.clear();
    if (!lines_.next(record_))
        return false;
    firstLine_ = lines_.lineNumber();
    bool cut = lines_.lastLineCut();
    plainAscii_ = isPlainAscii(record_);
    // An odd count of quotes leaves a quoted field open across the line break.
    bool open = !plainAscii_ && (record_.count('"') % 2) != 0;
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
    return true;
}

void CsvRecordReader::decode(QString& record)
{
    // Decoded into the caller's text, whose room is kept from record to record.
    utf8_.resetState();
    record.resize(utf8_.requiredSpace(record_.size()));
    QChar* const end = utf8_.appendToBuffer(record.data(), record_);
    record.resize(end - record.constData());
    invalidUtf8_ = utf8_.hasError();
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

#if defined(__SSE2__)
// The units of a group of eight that the group copy cannot take, two bits for each in the
// order of the units: a unit beyond ASCII, a quote and, outside quotes, a unit that makes
// the cell quoted.
template <bool Quoted> int stopsInGroup(__m128i v, char16_t separator)
{
    const __m128i ascii
        = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'"')), _mm_xor_si128(ascii, _mm_set1_epi16(-1)));
    if constexpr (!Quoted) {
        stop = _mm_or_si128(stop,
            _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(separator))),
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n')), _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\r')))));
    }
    return _mm_movemask_epi8(stop);
}

// Whether the group holds such a unit.
template <bool Quoted> bool stopsGroup(__m128i v, char16_t separator)
{
    return stopsInGroup<Quoted>(v, separator) != 0;
}

// Writes four to seven ASCII units as two groups of four that overlap, unless one stops
// the group copy; returns whether it wrote them.
template <bool Quoted> bool writeFourToSeven(const char16_t* in, std::size_t size, char* out, char16_t separator)
{
    const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + size - 4)));
    if (stopsGroup<Quoted>(v, separator))
        return false;
    const __m128i bytes = _mm_packus_epi16(v, v);
    const auto head = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    const auto tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)));
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + size - 4, &tail, sizeof tail);
    return true;
}
#endif

// Writes `text` in UTF-8 at `out` and returns the end: at most three bytes a unit (a
// surrogate pair takes four for two), four for a quote doubled. A lone surrogate becomes
// U+FFFD, as QStringEncoder writes it. Inside quotes (`Quoted`) each quote is doubled;
// outside, a unit that makes the cell quoted stops the writing and gives nullptr. ASCII
// goes eight units at a time, and the last four to seven at once.
template <bool Quoted> char* writeUtf8(const char16_t* in, const char16_t* const end, char* out, char16_t separator)
{
    while (in != end) {
#if defined(__SSE2__)
        for (;;) {
            const std::ptrdiff_t left = end - in;
            if (left >= 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
                const int stops = stopsInGroup<Quoted>(v, separator);
                // The group is written whole; only the units before its first stop count.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
                const int plain = stops == 0 ? 8 : std::countr_zero(static_cast<unsigned>(stops)) / 2;
                in += plain;
                out += plain;
                if (plain < 8)
                    break;
                continue;
            }
            if (left < 4 || !writeFourToSeven<Quoted>(in, static_cast<std::size_t>(left), out, separator))
                break;
            in = end;
            out += left;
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

#if defined(__SSE2__)
// Writes a cell of at most sixteen units at `out` when all are ASCII and none makes the
// cell quoted, in two groups of eight or of four that overlap (or one by one, below four);
// false otherwise, and then what it wrote does not count.
bool writeShortAscii(const char16_t* in, std::size_t size, char* out, char16_t separator)
{
    if (size >= 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size - 8));
        if (stopsGroup<false>(first, separator) || stopsGroup<false>(last, separator))
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, first));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size - 8), _mm_packus_epi16(last, last));
        return true;
    }
    if (size >= 4)
        return writeFourToSeven<false>(in, size, out, separator);
    for (std::size_t i = 0; i < size; ++i) {
        if (in[i] >= 0x80 || makesQuoted(in[i], separator))
            return false;
        out[i] = static_cast<char>(in[i]);
    }
    return true;
}
#endif

// The characters a written number is made of: digits, signs, a decimal separator ("." or
// ","), an exponent, "inf" and "nan".
bool mayBeInNumber(char16_t c)
{
    return c < 0x80 && std::string_view("0123456789+-.,einfa").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

Utf8CsvLine::Utf8CsvLine(const CsvFormat& format)
    : format_(format)
    , numbersMayNeedQuotes_(format.quoteAll || mayBeInNumber(format.separator.unicode()))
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

void Utf8CsvLine::appendCell(QStringView text, CellKind kind)
{
    const auto size = static_cast<std::size_t>(text.size());
    // Two quotes, a protecting quote and the text.
    char* const out = beginCell(3 + size * 4);
    const bool protect = needsProtection(text, kind, format_);
#if defined(__SSE2__)
    if (!format_.quoteAll && !protect && size <= 16
        && writeShortAscii(text.utf16(), size, out, format_.separator.unicode())) {
        endCell(out + size);
        return;
    }
#endif
    endCell(writeCell(text, protect, out));
}

char* Utf8CsvLine::writeCell(QStringView text, bool protect, char* out) const
{
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t separator = format_.separator.unicode();
    // Most cells need no quotes: written as they stand, and again in quotes when a unit
    // turns out to need them.
    if (!format_.quoteAll) {
        char* p = out;
        if (protect)
            *p++ = '\'';
        if (char* const cellEnd = writeUtf8<false>(begin, end, p, separator))
            return cellEnd;
    }
    char* p = out;
    *p++ = '"';
    if (protect)
        *p++ = '\'';
    p = writeUtf8<true>(begin, end, p, separator);
    *p++ = '"';
    return p;
}

bool Utf8CsvLine::appendPlainCell(QStringView text, CellKind kind)
{
    if (format_.quoteAll || needsProtection(text, kind, format_))
        return false;
    const char16_t* const begin = text.utf16();
    char* const out = beginCell(static_cast<std::size_t>(text.size()) * 3);
    if (char* const end = writeUtf8<false>(begin, begin + text.size(), out, format_.separator.unicode())) {
        endCell(end);
        return true;
    }
    --cells_; // the next cell takes the separator's place again
    return false;
}

void Utf8CsvLine::appendAsciiCell(QStringView text, std::string_view ascii, CellKind kind)
{
    // Without quotes or a line break, such a cell changes only when it is quoted or protected.
    if (format_.quoteAll || ascii.find('\r') != std::string_view::npos || needsProtection(text, kind, format_)) {
        appendCell(text, kind);
        return;
    }
    char* const out = beginCell(ascii.size());
    endCell(std::copy(ascii.begin(), ascii.end(), out));
}

void Utf8CsvLine::appendWritten(std::string_view cells, qsizetype count)
{
    char* const out = beginCell(cells.size());
    endCell(std::copy(cells.begin(), cells.end(), out));
    cells_ += count - 1;
}

template <typename Write> void Utf8CsvLine::appendNumber(Write write, char16_t decimalSeparator)
{
    constexpr std::size_t longest = 48;
    char* const out = beginCell(2 + longest);
    if (!numbersMayNeedQuotes_ && decimalSeparator != format_.separator.unicode()) {
        endCell(write(out));
        return;
    }
    // Written after the room for a quote, which it takes or gives back.
    char* const begin = out + 1;
    char* const end = write(begin);
    const char16_t separator = format_.separator.unicode();
    if (format_.quoteAll
        || std::any_of(begin, end, [&](char c) { return makesQuoted(static_cast<unsigned char>(c), separator); })) {
        *out = '"';
        *end = '"';
        endCell(end + 1);
    } else {
        std::memmove(out, begin, static_cast<std::size_t>(end - begin));
        endCell(end - 1);
    }
}

void Utf8CsvLine::appendWhole(std::int64_t value, NumberStyle style)
{
    appendNumber([&](char* out) { return std::to_chars(out, out + 24, value).ptr; }, style.decimalSeparator.unicode());
}

bool Utf8CsvLine::appendPercent(float value, NumberStyle style)
{
    const char16_t decimalSeparator = style.decimalSeparator.unicode();
    if (decimalSeparator >= 0x80)
        return false;
    appendNumber([&](char* out) { return writeShortestFloat(value, out, static_cast<char>(decimalSeparator)); },
        decimalSeparator);
    return true;
}

void Utf8CsvLine::appendWrittenText(const Column& column, const Run& run, NumberStyle style)
{
    cell_.resize(0);
    column.write(run, style, cell_);
    appendCell(cell_, column.kind);
}

} // namespace runs
