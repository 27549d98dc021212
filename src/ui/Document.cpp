/*
 * Prints and saves paged A4 documents: paintAll scales a painter from page units to the device and
 * calls the document's page painter once per page, pdf runs this into an in-memory PDF, the
 * preview runs it on each paint request, and saveAs writes the chosen bytes through an atomic save
 * file.
 */
#include "ui/Document.h"

#include "platform/Message.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace document {

namespace {

// Why a file could not be written, in the user's words where the cause is known.
QString reason(const QSaveFile& file)
{
    // A full disk and denied access get fixed wording; every other error uses Qt's own text.
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("brak miejsca na dysku");
    case QFileDevice::PermissionsError:
        return QStringLiteral("brak uprawnień do zapisu");
    default:
        return file.errorString();
    }
}

QPageLayout a4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

} // namespace

double scaleFor(const QPaintDevice& device)
{
    // Whole device pixels per unit, at least 1: at 1200 dpi that is 8, while at 96 dpi floor(0.64)
    // = 0 is raised to 1.
    const double whole = std::max(1.0, std::floor(device.logicalDpiX() / unitsPerInch));
    const double fit
        = std::min(double(device.width()) / pageUnits.width(), double(device.height()) / pageUnits.height());
    // Where the page is too small for that whole scale, the exact fit is used instead; a device
    // with no area keeps the whole scale.
    return fit >= whole || fit <= 0 ? whole : fit;
}

void paintAll(QPagedPaintDevice& device, const Document& d)
{
    QPainter painter(&device);
    const double s = scaleFor(device);
    for (int page = 0; page < d.pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.save();
        painter.scale(s, s);
        d.paintPage(painter, page);
        painter.restore();
    }
}

QByteArray pdf(const Document& d)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // 1200 dpi gives scaleFor a whole scale of 8 device pixels per page unit.
        writer.setResolution(1200);
        writer.setPageLayout(a4());
        writer.setTitle(d.title);
        writer.setCreator(d.creator);
        paintAll(writer, d);
    }
    return bytes;
}

void printWithPreview(QWidget* parent, const Document& d, const std::function<void(QPrinter&)>& setup)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(a4());
    // Full page puts the page units' origin at the paper's corner rather than inside the printer's
    // margins.
    printer.setFullPage(true);
    printer.setDocName(d.title);
    if (setup)
        setup(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Podgląd wydruku"));
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&d](QPrinter* target) { paintAll(*target, d); });
    dialog.exec();
}

std::optional<QString> writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return reason(file);
    return std::nullopt;
}

QString chooseWithDialog(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

void saveAs(QWidget* parent, const FileChooser& choose, const QString& title, const QString& fileName,
    const QString& filter, const std::function<QByteArray()>& bytes)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(fileName);
    const QString path = choose(parent, title, proposed, filter);
    if (path.isEmpty())
        return;
    // bytes() is only built once a path is chosen, so a cancelled dialog costs nothing.
    if (const std::optional<QString> failure = writeWhole(path, bytes()))
        platform::ShowMessage(
            QStringLiteral("Nie można zapisać pliku „%1”: %2.").arg(QDir::toNativeSeparators(path), *failure));
}

} // namespace document
