#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <vector>

// The parts of a workbook besides its sheets: the package's content types and
// relationships, the document's properties, the workbook with its sheets' names, and the
// styles with the number formats the writer's cells use.
namespace runs::xlsx {

// The cell formats, by their index in the styles' cellXfs.
enum Style : int {
    Plain,
    Header,
    Whole,
    Fixed,
    Decimal,
    Percent,
    Date,
    TimeOfDay,
    DateTime,
    DateTimeUtc,
    Duration,
    styleCount,
};

// The name of a sheet's part within xl/, from 0.
QByteArray sheetPart(std::size_t index);

QByteArray contentTypesXml(std::size_t sheets);
QByteArray rootRelationshipsXml();
QByteArray appXml();
QByteArray coreXml();
QByteArray workbookXml(const std::vector<QString>& sheets);
QByteArray workbookRelationshipsXml(std::size_t sheets);
QByteArray stylesXml();

} // namespace runs::xlsx
