/*
 * Produces the XML parts of a workbook package other than the worksheets: content types, root and
 * workbook relationships, document properties, the workbook and the styles. Sheet indexes are
 * zero-based in calls and one-based in part names and relationship ids. workbookXml gives sheet i
 * the id rId(i + 1), and workbookRelationshipsXml points that same id at sheetPart(i), so both
 * must be given the same count of sheets. The styles part takes the id after the last sheet.
 * stylesXml writes one cellXfs entry for each Style from Plain up to styleCount, in that order.
 */
#include "runs/XlsxParts.h"

#include "ui/Unit1Layout.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <utility>

namespace runs::xlsx {

namespace {

const char* const xmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The number format of each style from Whole on.
QByteArray formatCode(Style style)
{
    switch (style) {
    case Whole:
        return "0";
    case Fixed:
        // As many zeros as unit1layout::cycleDecimals: 3 gives "0.000".
        return "0." + QByteArray(unit1layout::cycleDecimals, '0');
    case Decimal:
        return "0.00";
    case Percent:
        // The quoted "%" is shown literally, so 83.33 is shown as 83.33%; an unquoted % would
        // multiply the value by 100.
        return "0.00\"%\"";
    case Date:
        return "yyyy-mm-dd";
    case TimeOfDay:
        return "hh:mm";
    case DateTime:
        return "yyyy-mm-dd hh:mm:ss";
    case DateTimeUtc:
        // The literal "UTC" lets a reader tell this format apart from DateTime.
        return "yyyy-mm-dd hh:mm:ss \"UTC\"";
    case Duration:
        return "[h]:mm:ss";
    default:
        // Plain, Header and any other style have no code and keep the General format.
        return {};
    }
}

QByteArray xmlAttribute(const QString& text)
{
    // toHtmlEscaped covers &, <, > and the double quote; the apostrophe is added so the text fits
    // in either kind of quoted attribute.
    return text.toHtmlEscaped().replace(u'\'', QLatin1String("&apos;")).toUtf8();
}

} // namespace

QByteArray sheetPart(std::size_t index)
{
    // Relative to xl/: index 0 gives "worksheets/sheet1.xml".
    return "worksheets/sheet" + QByteArray::number(qulonglong(index + 1)) + ".xml";
}

QByteArray contentTypesXml(std::size_t sheets)
{
    QByteArray out = xmlHeader;
    out += R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
           R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
           R"(<Default Extension="xml" ContentType="application/xml"/>)"
           R"(<Override PartName="/xl/workbook.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
    // Each worksheet part needs its own Override; a part without a content type is not part of the
    // package.
    for (std::size_t i = 0; i < sheets; ++i)
        out += R"(<Override PartName="/xl/)" + sheetPart(i)
            + R"(" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    out += R"(<Override PartName="/xl/styles.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
           R"(<Override PartName="/docProps/core.xml" )"
           R"(ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
           R"(<Override PartName="/docProps/app.xml" )"
           R"(ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
           "</Types>";
    return out;
}

QByteArray rootRelationshipsXml()
{
    QByteArray out = xmlHeader;
    out += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" )"
           R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
           R"(Target="xl/workbook.xml"/>)"
           R"(<Relationship Id="rId2" )"
           R"(Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" )"
           R"(Target="docProps/core.xml"/>)"
           R"(<Relationship Id="rId3" )"
           R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" )"
           R"(Target="docProps/app.xml"/>)"
           "</Relationships>";
    return out;
}

QByteArray appXml()
{
    QByteArray out = xmlHeader;
    out += R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
           R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)";
    // The Application element is written only when the application has a name, and the name is
    // escaped.
    if (const QString name = QCoreApplication::applicationName(); !name.isEmpty())
        out += "<Application>" + xmlAttribute(name) + "</Application>";
    out += "</Properties>";
    return out;
}

QByteArray coreXml()
{
    // One UTC instant serves as both the creation and the modification time.
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    QByteArray out = xmlHeader;
    out += R"(<cp:coreProperties )"
           R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
           R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
           R"(<dcterms:created xsi:type="dcterms:W3CDTF">)"
        + now + R"(</dcterms:created><dcterms:modified xsi:type="dcterms:W3CDTF">)" + now
        + "</dcterms:modified></cp:coreProperties>";
    return out;
}

QByteArray workbookXml(const std::vector<QString>& sheets)
{
    QByteArray out = xmlHeader;
    out += R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
           R"(<workbookPr/><bookViews><workbookView xWindow="0" yWindow="0" windowWidth="16384" )"
           R"(windowHeight="8192"/></bookViews><sheets>)";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        // sheetId and r:id both take i + 1, matching the ids workbookRelationshipsXml gives the
        // sheets.
        out += R"(<sheet name=")" + xmlAttribute(sheets[i]) + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
    }
    out += "</sheets></workbook>";
    return out;
}

QByteArray workbookRelationshipsXml(std::size_t sheets)
{
    QByteArray out = xmlHeader;
    out += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (std::size_t i = 0; i < sheets; ++i)
        out += R"(<Relationship Id="rId)" + QByteArray::number(qulonglong(i + 1))
            + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target=")"
            + sheetPart(i) + R"("/>)";
    // The styles relationship takes the id after the last sheet, so it never collides with a
    // sheet's.
    out += R"(<Relationship Id="rId)" + QByteArray::number(qulonglong(sheets + 1))
        + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
          R"(Target="styles.xml"/></Relationships>)";
    return out;
}

QByteArray stylesXml()
{
    // Codes a spreadsheet has built in keep their numbers; the others are numbered from 164.
    std::vector<std::pair<QByteArray, int>> custom;
    QByteArray xfs;
    for (int style = Plain; style < styleCount; ++style) {
        const QByteArray code = formatCode(Style(style));
        int id = 0;
        // "0" and "0.00" are the built-in formats 1 and 2 and need no numFmt entry.
        if (code == "0")
            id = 1;
        else if (code == "0.00")
            id = 2;
        else if (!code.isEmpty()) {
            // A code seen before reuses its id, so styles with the same code share one numFmt: the
            // first custom code gets 164, the next distinct one 165.
            const auto known
                = std::find_if(custom.begin(), custom.end(), [&](const auto& c) { return c.first == code; });
            id = known != custom.end() ? known->second : 164 + int(custom.size());
            if (known == custom.end())
                custom.emplace_back(code, id);
        }
        // Header uses font 1, the bold one; applyNumberFormat is set only when a format other than
        // General (id 0) is used.
        xfs += R"(<xf numFmtId=")" + QByteArray::number(id) + R"(" fontId=")" + (style == Header ? "1" : "0")
            + R"(" fillId="0" borderId="0" xfId="0")" + (id != 0 ? R"( applyNumberFormat="1")" : "")
            + (style == Header ? R"( applyFont="1")" : "") + "/>";
    }
    QByteArray out = xmlHeader;
    out += R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    out += R"(<numFmts count=")" + QByteArray::number(qsizetype(custom.size())) + R"(">)";
    for (const auto& [code, id] : custom)
        out += R"(<numFmt numFmtId=")" + QByteArray::number(id) + R"(" formatCode=")"
            + xmlAttribute(QString::fromUtf8(code)) + R"("/>)";
    out += "</numFmts>"
           R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>)"
           R"(<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
           R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
           R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
           R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
           R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)";
    out += R"(<cellXfs count=")" + QByteArray::number(int(styleCount)) + R"(">)" + xfs + "</cellXfs>";
    out += R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
           R"(<dxfs count="0"/><tableStyles count="0" defaultTableStyle="TableStyleMedium9" )"
           R"(defaultPivotStyle="PivotStyleLight16"/></styleSheet>)";
    return out;
}

} // namespace runs::xlsx
