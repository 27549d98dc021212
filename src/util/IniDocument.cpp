/*
 * Reads and edits one value at a time in an INI file kept as its raw bytes, so every untouched
 * line keeps its exact bytes, encoding and line endings. The constructor detects the encoding from
 * a byte-order mark, or from whether the bytes are valid UTF-8, and otherwise takes Windows-1250.
 * place walks the lines through LineReader, decoding one at a time, to find the section's entry or
 * where a new one would go; value reads the entry it finds, and setValue splices newly encoded
 * bytes at that spot. setValue then parses the result as a new document and keeps it only when the
 * encoding still reads the same and the value reads back.
 */
#include "util/IniDocument.h"

#include "platform/CodePage.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>

namespace {

using Encoding = IniDocument::Encoding;

// The byte-order marks of UTF-8, UTF-16 little-endian and UTF-16 big-endian; detect tests them in
// this order.
const QByteArray utf8Mark("\xEF\xBB\xBF");
const QByteArray utf16LEMark("\xFF\xFE");
const QByteArray utf16BEMark("\xFE\xFF");

bool isUtf16(Encoding e)
{
    return e == Encoding::Utf16LE || e == Encoding::Utf16BE;
}

qsizetype markSize(Encoding e)
{
    // The mark's length in bytes: 3 for UTF-8 with mark, 2 for either UTF-16 and 0 otherwise,
    // which LineReader skips before the first line.
    return e == Encoding::Utf8WithMark ? utf8Mark.size() : isUtf16(e) ? utf16LEMark.size() : 0;
}

// One line of the file as byte offsets: its text from begin to contentEnd, its line ending
// (none on a last line without one) up to end.
struct LineSpan {
    qsizetype begin = 0;
    qsizetype contentEnd = 0;
    qsizetype end = 0;
};

// Walks the lines of the file's bytes in its encoding and decodes them one at a time, so a
// large file is never held decoded as a whole.
class LineReader {
public:
    // A unit is two bytes in UTF-16 and one byte otherwise; offsets stay on unit boundaries
    // counted from the mark's end.
    LineReader(const QByteArray& bytes, Encoding encoding)
        : bytes_(bytes)
        , encoding_(encoding)
        , unit_(isUtf16(encoding) ? 2 : 1)
        , pos_(markSize(encoding))
    {
    }

    // Ends a line at the first CR or LF unit; a CR followed by LF is one ending, and any other
    // break is one unit. For 'a', CR, LF, 'b' in one-byte units the lines are [0,1) ending at 3,
    // and [3,4) ending at 4 with no ending.
    bool next(LineSpan& line)
    {
        const qsizetype size = bytes_.size();
        if (pos_ >= size)
            return false;
        qsizetype i = pos_;
        // In UTF-8 a CR or LF byte never occurs inside a multi-byte character, so a byte scan is
        // enough; UTF-16 must compare whole units.
        if (unit_ == 1) {
            const char* data = bytes_.constData();
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
        } else {
            while (i + unit_ <= size && !isBreak(unitAt(i)))
                i += unit_;
        }
        line.begin = pos_;
        line.contentEnd = i;
        if (i + unit_ > size)
            line.end = size; // the end, or an odd byte left over in a UTF-16 file
        else if (unitAt(i) == u'\r' && i + 2 * unit_ <= size && unitAt(i + unit_) == u'\n')
            line.end = i + 2 * unit_;
        else
            line.end = i + unit_;
        pos_ = line.end;
        return true;
    }

    QString text(const LineSpan& line) const { return decode(line.begin, line.contentEnd); }

    // The UTF-16 path makes raw.size() / 2 characters, so an odd trailing byte is left out.
    QString decode(qsizetype from, qsizetype to) const
    {
        const QByteArrayView raw(bytes_.constData() + from, to - from);
        switch (encoding_) {
        case Encoding::Utf8:
        case Encoding::Utf8WithMark:
            return QString::fromUtf8(raw);
        case Encoding::Windows1250:
            return platform::fromAnsi(raw);
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
            break;
        }
        // Copied unit by unit, so even a lone surrogate in the file is kept as it is.
        QString out(raw.size() / 2, Qt::Uninitialized);
        for (qsizetype k = 0; k < out.size(); ++k)
            out[k] = QChar(unitAt(from + 2 * k));
        return out;
    }

    // The byte offset of the first unit c in [from, to), or to.
    qsizetype find(char16_t c, qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i + unit_ <= to; i += unit_) {
            if (unitAt(i) == c)
                return i;
        }
        return to;
    }

    qsizetype unitSize() const { return unit_; }

    // For the one-byte encodings this is the raw byte, so comparisons with '=', blanks and breaks
    // work in UTF-8 and Windows-1250 alike.
    char16_t unitAt(qsizetype i) const
    {
        const auto b = [this](qsizetype k) { return static_cast<unsigned char>(bytes_[k]); };
        switch (encoding_) {
        case Encoding::Utf16LE:
            return char16_t(b(i) | (b(i + 1) << 8));
        case Encoding::Utf16BE:
            return char16_t((b(i) << 8) | b(i + 1));
        default:
            return b(i);
        }
    }

private:
    static bool isBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

    const QByteArray& bytes_;
    Encoding encoding_;
    qsizetype unit_;
    qsizetype pos_;
};

enum class Kind { Section, Entry, Other };

// The views point into the text given to parse, which must outlive them.
struct Parsed {
    Kind kind = Kind::Other;
    QStringView name;
    QStringView value;
};

// Trims the line, then reads a header as the text after '[' up to the first ']', or to the end
// when there is none. Lines starting with ';' or '#' are comments. An entry splits at the first
// '=', so "a = b = c" has name "a" and value "b = c"; anything else is Other.
Parsed parse(QStringView text)
{
    const QStringView line = text.trimmed();
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        return { Kind::Section, line.mid(1, close < 0 ? line.size() - 1 : close - 1).trimmed(), {} };
    }
    if (line.startsWith(u';') || line.startsWith(u'#'))
        return {};
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {};
    return { Kind::Entry, line.left(eq).trimmed(), line.mid(eq + 1).trimmed() };
}

// Section and key names match without regard to case.
bool sameName(QStringView stored, QStringView wanted)
{
    return stored.compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isQuoted(QStringView value)
{
    return value.size() >= 2 && value.front() == u'"' && value.back() == u'"';
}

// A value is stored between double quotes when it would not read back as it stands.
QString storedForm(const QString& value)
{
    if (value.trimmed().size() != value.size() || isQuoted(value))
        return u'"' + value + u'"';
    return value;
}

QString readForm(QStringView stored)
{
    return (isQuoted(stored) ? stored.mid(1, stored.size() - 2) : stored).toString();
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(u'\0'));
}

// ASCII bytes read the same in UTF-8 and Windows-1250, which setValue relies on when the detected
// encoding changes between them.
bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// What place learns in one pass: whether and where the section and the key lie, where a new entry
// would go, and the state of the last line read, for appending a new section.
struct IniDocument::Placement {
    bool sectionFound = false;
    // Where a new entry of the section goes: after its last entry, else after its header.
    qsizetype insertAt = 0;
    // The line before insertAt has no ending, so the inserted entry needs one first.
    bool insertAfterUnendedLine = false;
    std::optional<LineSpan> entry;
    QString entryText;
    // Both describe the last line read; setValue uses them only when the section is absent, when
    // place has read the whole file. An empty file keeps both true.
    bool lastLineBlank = true;
    bool lastLineEnded = true;
    // The first line ending found in the file, reused for added lines so that they match; it stays
    // empty when no line is ended.
    QByteArray ending;
};

// Detection reads bytes_ after the move, so bytes_ must be initialised before encoding_, which C++
// does in declaration order.
IniDocument::IniDocument(QByteArray bytes)
    : bytes_(std::move(bytes))
    , encoding_(detect(bytes_))
{
}

IniDocument::Encoding IniDocument::detect(const QByteArray& bytes)
{
    if (bytes.startsWith(utf8Mark))
        return Encoding::Utf8WithMark;
    if (bytes.startsWith(utf16LEMark))
        return Encoding::Utf16LE;
    if (bytes.startsWith(utf16BEMark))
        return Encoding::Utf16BE;
    // Without a mark, valid UTF-8, an empty or all-ASCII file included, is taken as UTF-8, and
    // anything else as Windows-1250.
    return QByteArrayView(bytes).isValidUtf8() ? Encoding::Utf8 : Encoding::Windows1250;
}

// Only the first section with the name counts: the walk stops at the next header after it. Blank
// and comment lines do not move insertAt, so a new entry lands right after the section's last
// entry rather than after trailing comments.
IniDocument::Placement IniDocument::place(const QString& section, const QString& key) const
{
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    Placement p;
    LineReader reader(bytes_, encoding_);
    LineSpan line;
    bool inSection = false;
    while (reader.next(line)) {
        if (p.ending.isEmpty() && line.end > line.contentEnd)
            p.ending = bytes_.mid(line.contentEnd, line.end - line.contentEnd);
        const QString text = reader.text(line);
        const Parsed parsed = parse(text);
        p.lastLineBlank = QStringView(text).trimmed().isEmpty();
        p.lastLineEnded = line.end > line.contentEnd;
        if (parsed.kind == Kind::Section) {
            if (inSection)
                return p;
            if (!p.sectionFound && sameName(parsed.name, wantedSection)) {
                p.sectionFound = inSection = true;
                p.insertAt = line.end;
                p.insertAfterUnendedLine = !p.lastLineEnded;
            }
        } else if (inSection && parsed.kind == Kind::Entry) {
            if (sameName(parsed.name, wantedKey)) {
                p.entry = line;
                p.entryText = text;
                return p;
            }
            p.insertAt = line.end;
            p.insertAfterUnendedLine = !p.lastLineEnded;
        }
    }
    return p;
}

// nullopt when the section or the key is missing; a present key with nothing after '=' gives an
// empty string.
std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const Placement p = place(section, key);
    if (!p.entry)
        return std::nullopt;
    return readForm(parse(p.entryText).value);
}

// Empty when the triple can be written; each rule keeps a line from reading back as another kind
// of line or with other text.
QString IniDocument::formatProblem(const QString& section, const QString& key, const QString& value)
{
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return QStringLiteral("a section, key or value holds a line break");
    if (section.trimmed().isEmpty() || section.contains(u']'))
        return QStringLiteral("the section name is empty or holds \"]\"");
    const QString k = key.trimmed();
    if (k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') || k.startsWith(u'#'))
        return QStringLiteral("the key is empty, holds \"=\" or begins with \"[\", \";\" or \"#\"");
    if (!QStringView(section).isValidUtf16() || !QStringView(key).isValidUtf16() || !QStringView(value).isValidUtf16())
        return QStringLiteral("a section, key or value holds a lone surrogate");
    return {};
}

// nullopt only for Windows-1250, when the text does not survive a round trip through the code
// page; UTF-16 is written in the file's byte order without a mark.
std::optional<QByteArray> IniDocument::encode(const QString& text) const
{
    switch (encoding_) {
    case Encoding::Utf8:
    case Encoding::Utf8WithMark:
        return text.toUtf8();
    case Encoding::Windows1250: {
        QByteArray bytes = platform::toAnsi(text);
        if (platform::fromAnsi(bytes) != text)
            return std::nullopt;
        return bytes;
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        break;
    }
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    const bool little = encoding_ == Encoding::Utf16LE;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bytes[2 * i + (little ? 0 : 1)] = static_cast<char>(c & 0xFF);
        bytes[2 * i + (little ? 1 : 0)] = static_cast<char>(c >> 8);
    }
    return bytes;
}

// Returns an empty string on success, otherwise the reason, and leaves the document unchanged on
// failure.
QString IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    if (QString problem = formatProblem(section, key, value); !problem.isEmpty())
        return problem;
    const QString written = storedForm(value);
    const Placement p = place(section, key);
    // A newline encodes in every encoding, so the dereference cannot fail.
    const QByteArray ending = p.ending.isEmpty() ? *encode(QStringLiteral("\n")) : p.ending;

    QByteArray result;
    // An existing entry gets only '=' and the value; a new one gets the trimmed key too.
    const std::optional<QByteArray> entry = p.entry ? encode(u'=' + written) : encode(key.trimmed() + u'=' + written);
    const std::optional<QByteArray> header = encode(u'[' + section.trimmed() + u']');
    if (!entry || !header)
        return QStringLiteral("the text does not fit the file's encoding");
    if (p.entry) {
        // The key keeps its own bytes; only the blanks before "=" go.
        const LineReader reader(bytes_, encoding_);
        // From the '=', steps back over spaces and tabs, so "Key  =  old" becomes "Key=new" while
        // the key's bytes and indentation stay.
        qsizetype keyEnd = reader.find(u'=', p.entry->begin, p.entry->contentEnd);
        while (keyEnd > p.entry->begin
            && (reader.unitAt(keyEnd - reader.unitSize()) == u' '
                || reader.unitAt(keyEnd - reader.unitSize()) == u'\t'))
            keyEnd -= reader.unitSize();
        result = bytes_.left(keyEnd) + *entry + bytes_.mid(p.entry->contentEnd);
    } else if (p.sectionFound) {
        // A missing ending on the line before the insertion point is added first, then the entry
        // and its ending.
        result = bytes_.left(p.insertAt) + (p.insertAfterUnendedLine ? ending : QByteArray()) + *entry + ending
            + bytes_.mid(p.insertAt);
    } else {
        // A missing section is appended after an ending for an unended last line, and after a
        // blank line unless the last line is blank: '[a]', LF, 'x=1' with no final ending, given
        // section b, key y and value 2, becomes '[a]', LF, 'x=1', LF, LF, '[b]', LF, 'y=2', LF.
        result = bytes_;
        if (!p.lastLineEnded)
            result += ending;
        if (!p.lastLineBlank)
            result += ending;
        result += *header + ending + *entry + ending;
    }

    // Every other line kept its bytes; make sure they also keep their reading (the file
    // keeps its encoding) and that the value reads back as given.
    IniDocument changed(std::move(result));
    // The result reads the same when its detected encoding is unchanged or when, outside UTF-16,
    // it is all ASCII: a Windows-1250 file whose only non-ASCII value becomes plain text is then
    // detected as UTF-8 and still accepted.
    const bool sameReading = changed.encoding_ == encoding_ || (!isUtf16(encoding_) && isAscii(changed.bytes_));
    if (!sameReading)
        return QStringLiteral("the change would alter how the file's other entries read");
    // Compared with the untrimmed value, so any loss through trimming, quoting or encoding refuses
    // the change.
    if (changed.value(section, key) != value)
        return QStringLiteral("the value would not read back as written");
    *this = std::move(changed);
    return {};
}
