/*
 * Reads the first sheet of an XLSX workbook one row at a time, with each cell's value turned into
 * text. open unpacks the ZIP archive and follows the package's relationships to the workbook,
 * where it reads the date1904 flag and the first sheet's relationship id. It then loads the shared
 * strings and the cell formats into State before opening the sheet, because cellText needs both
 * for every cell. XmlPart parses each part while inflating it chunk by chunk. next then walks the
 * sheet's XML and places each cell by its column reference, so open must come before any call to
 * next.
 */
#include "runs/SheetValues.h"
#include "runs/Xlsx.h"
#include "runs/ZipReader.h"

#include <QHash>
#include <QXmlStreamReader>

#include <optional>

namespace runs {

namespace {

// What a hostile workbook may make the reader inflate and hold.
constexpr std::uint64_t largestSheet = std::uint64_t(2) << 30;
// 2 << 30 is 2 GiB for the sheet and 256 << 20 is 256 MiB for the shared strings; the workbook,
// its relationships and the styles each get 64 MiB.
constexpr std::uint64_t largestSharedStrings = std::uint64_t(256) << 20;
constexpr std::uint64_t largestPart = std::uint64_t(64) << 20;
// The columns a spreadsheet has: A to XFD.
constexpr qsizetype largestColumn = 16384;

using sheet::SerialKind;

// The format readStyles keeps for each xf of cellXfs; cellText tries serial first and falls back
// to decimals.
struct CellFormat {
    std::optional<SerialKind> serial; // a number shown as a date, a time or a duration
    bool utc = false;
    int decimals = 0; // a number shown with this many decimals at least
};

// The format a number format's code gives a number: only its first section counts, and
// nothing in quotes, escaped or in brackets other than elapsed time ([h], [mm], [ss]).
CellFormat formatOfCode(QStringView code)
{
    CellFormat format;
    // A code of only "0." and zeros takes the short path: "0.000" has 3 zeros after "0.", which is
    // its size 5 minus 2, so decimals is 3. "0." alone fails the size check, and "0.0#" fails the
    // count, so both fall to the scan below.
    if (code.size() > 2 && code.startsWith(QLatin1String("0.")) && code.sliced(2).count(u'0') == code.size() - 2) {
        format.decimals = int(code.size() - 2);
        return format;
    }
    bool date = false, time = false, month = false, elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        // Lowercased, so "YYYY" and "yyyy" count alike; the UTC check below reads the code itself
        // and so stays case-sensitive.
        const char16_t c = code[i].toLower().unicode();
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? code.size() : close;
            if (code.sliced(i + 1, stop - i - 1).contains(QLatin1String("UTC")))
                format.utc = true;
            // The loop's ++i then steps past the closing quote; an unclosed quote swallows the
            // rest of the code.
            i = stop;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Skips the character after an escape, a padding mark or a fill mark, so letters there
            // never count as date or time parts.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const qsizetype stop = close < 0 ? code.size() : close;
            // Only a bracket holding a single repeated letter h, m or s counts as elapsed time:
            // "[h]:mm" does, while "[Red]" or a locale tag does not.
            const QString inside = code.sliced(i + 1, stop - i - 1).toString().toLower();
            if (!inside.isEmpty()
                && (inside.count(u'h') == inside.size() || inside.count(u'm') == inside.size()
                    || inside.count(u's') == inside.size()))
                elapsed = true;
            i = stop;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            // "m" alone could be month or minute, so it counts as a date only when no h or s
            // appears: "mm:ss" gives TimeOfDay and "mmm yyyy" gives Date.
            month = true;
        }
    }
    // Elapsed time wins over everything else, and a date with a time is DateTime: "d h" gives
    // DateTime and "[h]:mm:ss" gives Duration.
    if (elapsed)
        format.serial = SerialKind::Duration;
    else if (date && time)
        format.serial = SerialKind::DateTime;
    else if (date || (month && !time))
        format.serial = SerialKind::Date;
    else if (time)
        format.serial = SerialKind::TimeOfDay;
    return format;
}

// The format of a numFmtId that styles.xml does not define itself; any id not listed here stays a
// plain number with no decimals.
CellFormat builtInFormat(int id)
{
    CellFormat format;
    if (id == 2)
        format.decimals = 2;
    else if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        format.serial = SerialKind::Date;
    else if ((id >= 18 && id <= 21) || id == 32 || id == 33 || id == 45 || id == 47)
        format.serial = SerialKind::TimeOfDay;
    else if (id == 22)
        format.serial = SerialKind::DateTime;
    else if (id == 46)
        format.serial = SerialKind::Duration;
    return format;
}

// A part of the workbook as XML, inflated chunk by chunk as the parser asks for more.
class XmlPart {
public:
    explicit XmlPart(std::unique_ptr<zip::EntryReader> reader)
        : reader_(std::move(reader))
    {
    }

    // When the parser runs out of data mid-document and the entry has more, it feeds the next
    // inflated chunk and tries again. Any other result, including Invalid once the entry is
    // exhausted, goes back to the caller.
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token != QXmlStreamReader::Invalid || xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError
                || reader_->atEnd())
                return token;
            xml_.addData(reader_->next());
        }
    }
    // Collects the text up to the end of the element just begun.
    QString text()
    {
        QString out;
        // Must be called with the start tag as the current token; text of nested elements is
        // included, and an error or the document's end stops the loop with what was collected so
        // far.
        for (int depth = 1; depth > 0;) {
            const auto token = next();
            if (token == QXmlStreamReader::Characters)
                out.append(xml_.text());
            else if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
            else if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
                break;
        }
        return out;
    }
    // Skips the element just begun.
    void skip()
    {
        for (int depth = 1; depth > 0;) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
            else if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
                break;
        }
    }
    const QXmlStreamReader& xml() const { return xml_; }
    bool isStart(QLatin1StringView name) const
    {
        return xml_.tokenType() == QXmlStreamReader::StartElement && xml_.name() == name;
    }
    bool isEnd(QLatin1StringView name) const
    {
        return xml_.tokenType() == QXmlStreamReader::EndElement && xml_.name() == name;
    }
    // Every loop over a part stops here, so a parse error ends reading just as the document's end
    // does.
    bool done() const { return xml_.atEnd() || xml_.hasError(); }
    QString attribute(QLatin1StringView name) const { return xml_.attributes().value(name).toString(); }
    // The entry reader's own problem comes first, then a parse error with its XML line; empty when
    // both are fine.
    QString problem(const QString& part) const
    {
        if (!reader_->problem().isEmpty())
            return reader_->problem();
        if (xml_.hasError())
            return QStringLiteral("skoroszyt jest uszkodzony (%1, wiersz XML %2: %3)")
                .arg(part)
                .arg(xml_.lineNumber())
                .arg(xml_.errorString());
        return {};
    }

private:
    std::unique_ptr<zip::EntryReader> reader_;
    QXmlStreamReader xml_;
};

struct Relationship {
    QString type;
    QString target;
};

// The part a relationship of `from` points at, by the ZIP name.
QString partOf(const QString& from, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString base = from.left(from.lastIndexOf(u'/') + 1);
    QString rest = target;
    // Each "../" climbs one folder: from "xl/workbook.xml", "../docProps/app.xml" turns base "xl/"
    // into "" and gives "docProps/app.xml", while "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml". A target relative to the root part "" stays as it is.
    while (rest.startsWith(QLatin1String("../")) && !base.isEmpty()) {
        base.chop(1);
        base = base.left(base.lastIndexOf(u'/') + 1);
        rest = rest.mid(3);
    }
    return base + rest;
}

// The relationships of a part, by their id: from `dir/_rels/name.rels`.
QHash<QString, Relationship> relationshipsOf(zip::Archive& archive, const QString& part)
{
    QHash<QString, Relationship> out;
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the root part "" (slash at -1)
    // gives "_rels/.rels".
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString rels
        = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    const zip::Entry* entry = archive.find(rels);
    QString problem;
    // A missing or unreadable .rels file gives an empty map, so callers fall back to their default
    // part names.
    if (!entry)
        return out;
    auto reader = archive.read(*entry, largestPart, problem);
    if (!reader)
        return out;
    XmlPart xml(std::move(reader));
    while (!xml.done()) {
        xml.next();
        // A repeated Id replaces the earlier one. A parse error ends the loop with the
        // relationships read so far.
        if (xml.isStart(QLatin1StringView("Relationship")))
            out.insert(xml.attribute(QLatin1StringView("Id")),
                { xml.attribute(QLatin1StringView("Type")), partOf(part, xml.attribute(QLatin1StringView("Target"))) });
    }
    return out;
}

// Matches by the end of the type URI, so any namespace prefix works; when several match, the
// hash's order decides which one is returned.
const Relationship* relationshipOfType(const QHash<QString, Relationship>& rels, QLatin1StringView typeEnd)
{
    for (const Relationship& r : rels) {
        if (r.type.endsWith(typeEnd))
            return &r;
    }
    return nullptr;
}

// What a cell's `t` attribute says its value is.
enum class ValueType {
    Number,
    Shared, // an index into the shared strings
    Inline, // a text of its own, or a formula's text
    Boolean,
    Other, // an error such as #N/A, or a date as ISO 8601 text
};

// An absent t means a number. "str" (a formula's text result) is read like an inline string, and
// any unknown type is passed through as it stands.
ValueType valueTypeOf(QStringView t)
{
    if (t.isEmpty() || t == QLatin1String("n"))
        return ValueType::Number;
    if (t == QLatin1String("s"))
        return ValueType::Shared;
    if (t == QLatin1String("inlineStr") || t == QLatin1String("str"))
        return ValueType::Inline;
    if (t == QLatin1String("b"))
        return ValueType::Boolean;
    return ValueType::Other;
}

// Reads the leading capital letters as a base-26 number with no zero digit: "B12" gives 2, "AA1"
// gives 27 and "XFD1" gives 24·676 + 6·26 + 4 = 16384. A lowercase or non-letter first character
// gives 0, and anything past XFD gives 16385 at once, so a long run of letters cannot overflow.
qsizetype columnOfReference(QStringView reference)
{
    qsizetype column = 0;
    for (const QChar c : reference) {
        const char16_t u = c.unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (column > largestColumn)
            return largestColumn + 1;
    }
    return column;
}

} // namespace

// Lives from one open to the next; sheet is declared after archive, so it is destroyed before the
// archive it reads from.
struct XlsxReader::State {
    zip::Archive archive;
    std::vector<QString> sharedStrings;
    std::vector<CellFormat> formats;
    bool date1904 = false;
    std::unique_ptr<XmlPart> sheet;
    // The sheet row number of the row next last returned, from 1.
    std::int64_t rowNumber = 0;
    bool ended = false;

    QString openWorkbook(const QString& path);
    QString readSharedStrings(const QString& part);
    QString readStyles(const QString& part);
    QString cellText(ValueType type, const QString& value, qsizetype style, QString& problem) const;
};

QString XlsxReader::State::openWorkbook(const QString& path)
{
    if (QString problem = archive.open(path); !problem.isEmpty())
        return problem;
    const QHash<QString, Relationship> rootRels = relationshipsOf(archive, QString());
    const Relationship* office = relationshipOfType(rootRels, QLatin1StringView("/officeDocument"));
    // Without an officeDocument relationship, the usual workbook path is tried.
    const QString workbookPart = office ? office->target : QStringLiteral("xl/workbook.xml");
    const zip::Entry* workbook = archive.find(workbookPart);
    if (!workbook)
        return QStringLiteral("to nie jest skoroszyt XLSX (brak części %1)").arg(workbookPart);
    QString problem;
    auto reader = archive.read(*workbook, largestPart, problem);
    if (!reader)
        return problem;
    QString firstSheet;
    XmlPart xml(std::move(reader));
    // Stops at the first sheet that has an id. The attributes are matched by local name, so the
    // prefixed relationship id is found whatever its prefix.
    while (!xml.done() && firstSheet.isEmpty()) {
        xml.next();
        if (xml.isStart(QLatin1StringView("workbookPr"))) {
            const QString v = xml.attribute(QLatin1StringView("date1904"));
            date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.isStart(QLatin1StringView("sheet"))) {
            for (const QXmlStreamAttribute& a : xml.xml().attributes()) {
                if (a.name() == QLatin1String("id"))
                    firstSheet = a.value().toString();
            }
        }
    }
    if (QString p = xml.problem(workbookPart); !p.isEmpty())
        return p;
    const QHash<QString, Relationship> rels = relationshipsOf(archive, workbookPart);
    const auto sheetRel = rels.constFind(firstSheet);
    // If the id is missing or has no relationship, the usual first sheet path is tried.
    const QString sheetPart = sheetRel != rels.cend() ? sheetRel->target : QStringLiteral("xl/worksheets/sheet1.xml");
    const zip::Entry* sheetEntry = archive.find(sheetPart);
    if (!sheetEntry)
        return QStringLiteral("skoroszyt nie ma arkusza");
    // Both parts are optional; without them every shared index is reported as missing, and every
    // number uses the default format.
    if (const Relationship* r = relationshipOfType(rels, QLatin1StringView("/sharedStrings"))) {
        if (QString p = readSharedStrings(r->target); !p.isEmpty())
            return p;
    }
    if (const Relationship* r = relationshipOfType(rels, QLatin1StringView("/styles"))) {
        if (QString p = readStyles(r->target); !p.isEmpty())
            return p;
    }
    // The sheet is opened last and kept open for next, which parses it as the rows are asked for.
    auto sheetReader = archive.read(*sheetEntry, largestSheet, problem);
    if (!sheetReader)
        return problem;
    sheet = std::make_unique<XmlPart>(std::move(sheetReader));
    return {};
}

QString XlsxReader::State::readSharedStrings(const QString& part)
{
    const zip::Entry* entry = archive.find(part);
    if (!entry)
        return {};
    QString problem;
    auto reader = archive.read(*entry, largestSharedStrings, problem);
    if (!reader)
        return problem;
    XmlPart xml(std::move(reader));
    QString text;
    // Each si yields one entry, so an si's index is its place in the part. Its t runs are joined,
    // and rPh is skipped so phonetic text is not added; an si with no t still pushes an empty
    // text, which keeps later indexes aligned.
    while (!xml.done()) {
        xml.next();
        if (xml.isStart(QLatin1StringView("si")))
            text.clear();
        else if (xml.isStart(QLatin1StringView("t")))
            text.append(xml.text());
        else if (xml.isStart(QLatin1StringView("rPh")))
            xml.skip();
        else if (xml.isEnd(QLatin1StringView("si")))
            sharedStrings.push_back(sheet::unescapedText(text));
    }
    return xml.problem(part);
}

QString XlsxReader::State::readStyles(const QString& part)
{
    const zip::Entry* entry = archive.find(part);
    if (!entry)
        return {};
    QString problem;
    auto reader = archive.read(*entry, largestPart, problem);
    if (!reader)
        return problem;
    XmlPart xml(std::move(reader));
    QHash<int, CellFormat> custom;
    bool inCellXfs = false;
    // Each xf inside cellXfs is appended in order, so a cell's s attribute indexes formats
    // directly; xfs elsewhere (cellStyleXfs) are ignored. A custom numFmt overrides the built-in
    // one with the same id, but only if it was read before that xf; a missing numFmtId reads as 0.
    while (!xml.done()) {
        xml.next();
        if (xml.isStart(QLatin1StringView("numFmt"))) {
            custom.insert(xml.attribute(QLatin1StringView("numFmtId")).toInt(),
                formatOfCode(xml.attribute(QLatin1StringView("formatCode"))));
        } else if (xml.isStart(QLatin1StringView("cellXfs"))) {
            inCellXfs = true;
        } else if (xml.isEnd(QLatin1StringView("cellXfs"))) {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStart(QLatin1StringView("xf"))) {
            const int id = xml.attribute(QLatin1StringView("numFmtId")).toInt();
            formats.push_back(custom.value(id, builtInFormat(id)));
        }
    }
    return xml.problem(part);
}

QString XlsxReader::State::cellText(ValueType type, const QString& value, qsizetype style, QString& problem) const
{
    switch (type) {
    case ValueType::Shared: {
        // An index that is not a number or lies past the shared strings sets problem and leaves
        // the cell empty; only the first 20 characters go into the message.
        bool ok = false;
        const qulonglong index = value.trimmed().toULongLong(&ok);
        if (ok && index < sharedStrings.size())
            return sharedStrings[index];
        problem = QStringLiteral("odwołanie do nieistniejącego tekstu (%1)").arg(value.left(20));
        return {};
    }
    case ValueType::Inline:
        return sheet::unescapedText(value);
    case ValueType::Boolean:
        // Any value but "0" reads as true.
        return value.trimmed() == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1");
    case ValueType::Other:
        return value;
    case ValueType::Number:
        break;
    }
    if (value.isEmpty())
        return value;
    // A number that does not parse is returned unchanged, as is an empty value.
    const std::optional<double> number = sheet::numberOf(value.trimmed());
    if (!number)
        return value;
    const CellFormat format
        = style >= 0 && style < qsizetype(formats.size()) ? formats[std::size_t(style)] : CellFormat {};
    if (format.serial) {
        // If serialText gives nothing for this number, the number is written plainly instead.
        if (auto text = sheet::serialText(*number, *format.serial, format.utc, date1904))
            return *text;
    }
    return sheet::numberText(*number, format.decimals);
}

XlsxReader::XlsxReader()
    : state_(std::make_unique<State>())
{
}

XlsxReader::~XlsxReader() = default;

QString XlsxReader::open(const QString& path)
{
    // A fresh State, so a second open forgets the previous workbook; a failure sets ended, so next
    // then returns false.
    state_ = std::make_unique<State>();
    QString problem = state_->openWorkbook(path);
    if (!problem.isEmpty())
        state_->ended = true;
    return problem;
}

bool XlsxReader::next(std::vector<QString>& cells, QString& problem)
{
    cells.clear();
    problem.clear();
    State& s = *state_;
    if (s.ended || !s.sheet)
        return false;
    XmlPart& xml = *s.sheet;
    // Skips everything up to the next row start; for a clean end it returns false, but a parse
    // error is returned once as a row with no cells and the problem, numbered one past the last
    // row.
    while (!xml.done() && !xml.isStart(QLatin1StringView("row")))
        xml.next();
    if (xml.done()) {
        s.ended = true;
        problem = xml.problem(QStringLiteral("arkusz"));
        ++s.rowNumber;
        return !problem.isEmpty();
    }
    bool ok = false;
    const std::int64_t r = xml.attribute(QLatin1StringView("r")).toLongLong(&ok);
    // The r attribute keeps gaps: rows r="1" then r="5" are numbered 1 and 5, and a row without a
    // usable r counts on from the previous row.
    s.rowNumber = ok && r > 0 ? r : s.rowNumber + 1;

    qsizetype column = 0;
    while (!xml.done()) {
        xml.next();
        if (xml.isEnd(QLatin1StringView("row")))
            break;
        if (!xml.isStart(QLatin1StringView("c")))
            continue;
        const QXmlStreamAttributes attributes = xml.xml().attributes();
        const QStringView reference = attributes.value(QLatin1StringView("r"));
        // A cell without r takes the column after the previous one.
        column = reference.isEmpty() ? column + 1 : columnOfReference(reference);
        const QString beyond = column > largestColumn ? reference.left(20).toString() : QString();
        const ValueType type = valueTypeOf(attributes.value(QLatin1StringView("t")));
        // A missing s reads as 0, the first xf.
        const qsizetype style = attributes.value(QLatin1StringView("s")).toInt();
        QString value;
        while (!xml.done()) {
            xml.next();
            if (xml.isEnd(QLatin1StringView("c")))
                break;
            // v holds the value and t holds an inline string inside its is element. f is skipped
            // so a formula's text never becomes the value.
            if (xml.isStart(QLatin1StringView("v")) || xml.isStart(QLatin1StringView("t")))
                value.append(xml.text());
            else if (xml.isStart(QLatin1StringView("rPh")) || xml.isStart(QLatin1StringView("f")))
                xml.skip();
        }
        // A cell past XFD is dropped but the row goes on; if several cells fail, the last problem
        // set is the one returned.
        if (column < 1 || column > largestColumn) {
            problem = QStringLiteral("komórka %1 poza kolumnami arkusza (A–XFD)").arg(beyond);
            continue;
        }
        // Cells may skip columns: cells A1 and C1 give a vector of 3 with an empty middle entry.
        if (qsizetype(cells.size()) < column)
            cells.resize(std::size_t(column));
        cells[std::size_t(column - 1)] = s.cellText(type, value, style, problem);
    }
    // A parse error still returns the cells read so far, but nothing after this row.
    if (QString p = xml.problem(QStringLiteral("arkusz")); !p.isEmpty()) {
        problem = p;
        s.ended = true;
    }
    xml.next();
    return true;
}

std::int64_t XlsxReader::rowNumber() const
{
    return state_->rowNumber;
}

} // namespace runs
