#include "ui/ReportActions.h"

#include "platform/Message.h"
#include "ui/Guarded.h"
#include "ui/ReportPainter.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Why a file could not be written, in the user's words where the cause is known.
QString reason(const QSaveFile& file)
{
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("brak miejsca na dysku");
    case QFileDevice::PermissionsError:
        return QStringLiteral("brak uprawnień do zapisu");
    default:
        return file.errorString();
    }
}

// Writes the whole file or, failing, leaves whatever was there before; the reason on failure.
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

QByteArray png(const report::Report& r, double scale)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    report::chartImage(r, scale).save(&buffer, "PNG");
    return bytes;
}

} // namespace

ReportActions::ReportActions(QWidget* window, ReportSource source)
    : window_(window)
    , source_(std::move(source))
    , chooseFile_(chooseWithDialog)
    , menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("ReportMenu"));
    const auto add = [this](const QString& text, const QKeySequence& keys, void (ReportActions::*handler)()) {
        QAction* action = menu_->addAction(text);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        onEvent(this, action, &QAction::triggered, handler);
        window_->addAction(action);
        return action;
    };
    print_ = add(QStringLiteral("Drukuj…"), QKeySequence(Qt::CTRL | Qt::Key_P), &ReportActions::Print);
    savePdf_ = add(QStringLiteral("Zapisz raport PDF…"), QKeySequence(Qt::CTRL | Qt::Key_S), &ReportActions::SavePdf);
    copy_ = add(QStringLiteral("Kopiuj wyniki"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &ReportActions::Copy);
    savePng_ = add(QStringLiteral("Zapisz wykres PNG…"), QKeySequence(), &ReportActions::SavePng);
}

ReportActions::~ReportActions() = default;

QString ReportActions::incompleteMessage()
{
    return QStringLiteral(
        "Brak kompletnych wyników do raportu: uzupełnij dane wejściowe (ilość awarii co najmniej 1).");
}

std::optional<report::Report> ReportActions::current() const
{
    std::optional<report::Report> r = source_();
    if (!r)
        platform::ShowMessage(incompleteMessage());
    return r;
}

QByteArray ReportActions::pdf(const report::Report& r)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(r.title);
        writer.setCreator(r.footer);
        report::paintOn(writer, r);
    }
    return bytes;
}

void ReportActions::Print()
{
    const std::optional<report::Report> r = current();
    if (!r)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
    printer.setDocName(r->title);
    if (setUpPrinter_)
        setUpPrinter_(printer);
    QPrintPreviewDialog dialog(&printer, window_);
    dialog.setWindowTitle(QStringLiteral("Podgląd wydruku"));
    connect(
        &dialog, &QPrintPreviewDialog::paintRequested, this, [&r](QPrinter* target) { report::paintOn(*target, *r); });
    dialog.exec();
}

void ReportActions::save(const QString& title, const QString& suffix, const QString& filter,
    const std::function<QByteArray(const report::Report&)>& bytes)
{
    const std::optional<report::Report> r = current();
    if (!r)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed
        = QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(report::fileName(r->made, suffix));
    const QString path = chooseFile_(window_, title, proposed, filter);
    if (path.isEmpty())
        return;
    if (const std::optional<QString> failure = writeWhole(path, bytes(*r)))
        platform::ShowMessage(
            QStringLiteral("Nie można zapisać pliku „%1”: %2.").arg(QDir::toNativeSeparators(path), *failure));
}

void ReportActions::SavePdf()
{
    save(QStringLiteral("Zapisz raport PDF"), QStringLiteral("pdf"), QStringLiteral("Dokument PDF (*.pdf)"), &pdf);
}

void ReportActions::SavePng()
{
    // At the resolution of the screen the window is on, as sharp as the window shows it.
    const double scale = window_->devicePixelRatioF();
    save(QStringLiteral("Zapisz wykres PNG"), QStringLiteral("png"), QStringLiteral("Obraz PNG (*.png)"),
        [scale](const report::Report& r) { return png(r, scale); });
}

void ReportActions::Copy()
{
    const std::optional<report::Report> r = current();
    if (!r)
        return;
    auto data = std::make_unique<QMimeData>();
    data->setText(report::plainText(*r));
    data->setHtml(report::htmlTable(*r));
    data->setImageData(report::chartImage(*r, window_->devicePixelRatioF()));
    QGuiApplication::clipboard()->setMimeData(data.release());
}
