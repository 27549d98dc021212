/*
 * Builds the XML of one worksheet straight into a std::string. begin writes the declaration, the
 * frozen first row and the column widths, and opens sheetData. Rows go between beginRow and
 * endRow, with cells added through number, number16 and text in column order, and end closes the
 * sheet. endRow removes an empty row by cutting out_ back to rowStart_, the offset recorded in
 * beginRow. Cell references come from the cached column letters in columnNames_ and the digits of
 * the current row in row_.
 */
#include "runs/SheetXml.h"

#include <array>
#include <charconv>
#include <cmath>

namespace runs {

namespace {

// The widest digit of the default font (Calibri 11) in pixels, and the padding a column
// has around its text.
constexpr double digitWidth = 7;
constexpr double columnPadding = 5;

// Zero-based index to letters in bijective base 26: 0 gives A, 25 Z, 26 AA, 701 ZZ, 702 AAA. Each
// letter is inserted at the front because the lowest "digit" comes out first.
std::string columnName(std::size_t column)
{
    std::string name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

void appendInteger(std::string& out, std::int64_t value)
{
    std::array<char, 24> buffer {};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), end);
}

// The shortest text that reads back to value; to_chars without a format picks fixed or scientific,
// whichever is shorter.
void appendDouble(std::string& out, double value)
{
    std::array<char, 32> buffer {};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), end);
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The text as UTF-8, with the characters that XML gives a meaning to as entities.
void appendXmlText(std::string& out, QStringView text)
{
    // Converts UTF-16 to UTF-8 by hand. Only &, < and > become entities, since the text goes into
    // element content, where quotes need none.
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            if (c == u'&')
                out.append("&amp;");
            else if (c == u'<')
                out.append("&lt;");
            else if (c == u'>')
                out.append("&gt;");
            else
                out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            // A valid pair joins into one code point beyond the BMP and is written as four bytes;
            // i is moved past the low half.
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            out.push_back(char(0xF0 | u >> 18));
            out.push_back(char(0x80 | (u >> 12 & 0x3F)));
            out.push_back(char(0x80 | (u >> 6 & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            // A lone surrogate has no UTF-8: the replacement character stands for it.
            const char16_t b = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            out.push_back(char(0xE0 | b >> 12));
            out.push_back(char(0x80 | (b >> 6 & 0x3F)));
            out.push_back(char(0x80 | (b & 0x3F)));
        }
    }
}

// The width the file stores for a column `characters` wide in the default font, as
// spreadsheets convert it.
double storedColumnWidth(double characters)
{
    if (characters <= 0)
        return 0;
    // Pixels rounded as spreadsheets round them, then turned back into characters in steps of
    // 1/256. For 12 characters: floor(12 × 7 + 0.5) + 5 = 89 pixels, 89 / 7 × 256 = 3254.857,
    // floor 3254, width 3254 / 256 = 12.7109375. Below one character, the padding is scaled with
    // the width instead of added.
    const double pixels = characters < 1 ? std::floor(characters * (digitWidth + columnPadding) + 0.5)
                                         : std::floor(characters * digitWidth + 0.5) + columnPadding;
    return std::floor(pixels / digitWidth * 256) / 256;
}

} // namespace

void SheetXml::begin(std::span<const double> widths, bool selected)
{
    out_.append(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                "\n"
                R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                R"(<sheetViews><sheetView )");
    if (selected)
        out_.append(R"(tabSelected="1" )");
    // ySplit 1 with topLeftCell A2 freezes the header row, and the selection starts under it.
    out_.append(R"(workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
                R"(<selection pane="bottomLeft" activeCell="A2" sqref="A2"/></sheetView></sheetViews>)"
                R"(<sheetFormatPr defaultRowHeight="15"/>)");
    if (!widths.empty()) {
        out_.append("<cols>");
        // One <col> per column, numbered from 1, each with its own width.
        for (std::size_t i = 0; i < widths.size(); ++i) {
            out_.append(R"(<col min=")");
            appendInteger(out_, std::int64_t(i + 1));
            out_.append(R"(" max=")");
            appendInteger(out_, std::int64_t(i + 1));
            out_.append(R"(" width=")");
            appendDouble(out_, storedColumnWidth(widths[i]));
            out_.append(R"(" customWidth="1"/>)");
        }
        out_.append("</cols>");
    }
    out_.append("<sheetData>");
    // Column letters for the known columns are made once here, not for every cell.
    columnNames_.clear();
    for (std::size_t i = 0; i < widths.size(); ++i)
        columnNames_.push_back(columnName(i));
}

void SheetXml::end()
{
    // Closes sheetData opened in begin; this belongs after the last endRow.
    out_.append(R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" )"
                R"(footer="0.3"/></worksheet>)");
}

void SheetXml::beginRow(std::int64_t row)
{
    row_.clear();
    // The row's digits are kept for every cell reference of the row.
    appendInteger(row_, row);
    // The row's start offset lets endRow cut out the opening tag again when no cell follows.
    rowStart_ = out_.size();
    rowHasCells_ = false;
    out_.append(R"(<row r=")");
    out_.append(row_);
    out_.append(R"(">)");
}

void SheetXml::endRow()
{
    if (rowHasCells_)
        out_.append("</row>");
    else
        out_.resize(rowStart_);
}

void SheetXml::cellStart(std::size_t column, int style)
{
    // Columns beyond those given to begin get their letters on first use.
    while (columnNames_.size() <= column)
        columnNames_.push_back(columnName(columnNames_.size()));
    rowHasCells_ = true;
    // The reference is the column letters followed by the row digits: column 2 in row 5 gives
    // "C5".
    out_.append(R"(<c r=")");
    out_.append(columnNames_[column]);
    out_.append(row_);
    // Style 0 is the default, so it is left out.
    if (style != 0) {
        out_.append(R"(" s=")");
        appendInteger(out_, style);
    }
    // The element is left open after its attributes; value or text adds the rest.
    out_.push_back('"');
}

void SheetXml::value(const char* begin, const char* end)
{
    out_.append("><v>");
    const std::size_t at = out_.size();
    out_.append(begin, end);
    // Exponents as spreadsheets write them: 1.5E+20.
    if (const std::size_t e = out_.find('e', at); e != std::string::npos)
        out_[e] = 'E';
    out_.append("</v></c>");
}

void SheetXml::number(std::size_t column, double value, int style)
{
    cellStart(column, style);
    std::array<char, 32> buffer {};
    // Shortest round-trip digits, which may be longer than the 16 a spreadsheet keeps.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    this->value(buffer.data(), end);
}

void SheetXml::number16(std::size_t column, double value, int style)
{
    cellStart(column, style);
    std::array<char, 32> buffer {};
    // General format with 16 significant digits, which drops trailing zeros: 0.1 + 0.2 is written
    // "0.3".
    const auto [end, error]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 16);
    this->value(buffer.data(), end);
}

void SheetXml::text(std::size_t column, QStringView text, int style)
{
    cellStart(column, style);
    // An inline string carries its text inside the cell, so no shared-strings part is needed;
    // t="inlineStr" also keeps the text from being read as a formula.
    out_.append(R"( t="inlineStr"><is><t)");
    // Readers drop the spaces at the ends of a text unless told to keep them.
    if (!text.isEmpty() && (isSpace(text.front().unicode()) || isSpace(text.back().unicode())))
        out_.append(R"( xml:space="preserve")");
    out_.push_back('>');
    appendXmlText(out_, text);
    out_.append("</t></is></c>");
}

} // namespace runs
