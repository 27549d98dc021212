#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// A printed document of A4 portrait pages, whatever it shows: printed with a preview,
// written as a PDF, saved whole or not at all. The run's report and the report of a
// period go out through these same steps.
namespace document {

// A page is laid out in units of 1/150 inch.
inline constexpr QSize pageUnits { 1240, 1753 };
inline constexpr double unitsPerInch = 150;

// Device pixels per unit: a whole number where the device's resolution allows (so edges
// fall on whole device pixels), less only when the page is too small.
double scaleFor(const QPaintDevice& device);

struct Document {
    QString title;
    QString creator;
    int pages = 1;
    // Paints page `page` (from 0) in page units on a painter already scaled to them.
    std::function<void(QPainter&, int page)> paintPage;
};

// Every page on the device, a new page between them.
void paintAll(QPagedPaintDevice& device, const Document& d);
QByteArray pdf(const Document& d);
// The print preview of the document; `setup` adjusts the printer before it shows.
void printWithPreview(QWidget* parent, const Document& d, const std::function<void(QPrinter&)>& setup = {});

// Writes the whole file or, failing, leaves whatever was there before; the reason on failure.
std::optional<QString> writeWhole(const QString& path, const QByteArray& bytes);

// Asks for the file to write (empty when cancelled): parent, title, proposed path, filter.
using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
QString chooseWithDialog(QWidget* parent, const QString& title, const QString& proposed, const QString& filter);
// Proposes `fileName` in the documents folder, asks for the file and writes `bytes()` to
// it; a failed write is shown in one message with its reason.
void saveAs(QWidget* parent, const FileChooser& choose, const QString& title, const QString& fileName,
    const QString& filter, const std::function<QByteArray()>& bytes);

} // namespace document
