/*
 * Gives the window four report actions (print, save PDF, copy results, save the chart as PNG),
 * each in the context menu and each on the window with a window-wide shortcut. Every handler first
 * asks the source for a fresh report; when there is none it shows the incomplete message and
 * stops. Otherwise it hands the report to the document helpers or to the clipboard. documentOf
 * wraps a report as a one-page document painted by paintPage, and png encodes the chart image.
 */
#include "ui/ReportActions.h"

#include "platform/Message.h"
#include "ui/Document.h"
#include "ui/Guarded.h"
#include "ui/ReportPainter.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace {

document::Document documentOf(const report::Report& r)
{
    // The painting lambda keeps `r` by reference. Each caller passes a report that stays alive
    // until the document helper returns.
    return { r.title, r.footer, 1, [&r](QPainter& painter, int) { report::paintPage(painter, r); } };
}

QByteArray png(const report::Report& r, double scale)
{
    // The chart is encoded as PNG into an in-memory buffer, and no file is touched here.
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
    , chooseFile_(document::chooseWithDialog)
    , menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("ReportMenu"));
    // Each action is added both to the menu and to the window, so its shortcut works while the
    // menu is closed; Qt::WindowShortcut limits it to this window.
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
    // Saving the PNG has no shortcut and is reached only through the menu or savePngAction.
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
    // The source is called at every action, so the report reflects the window's state at that
    // moment.
    std::optional<report::Report> r = source_();
    if (!r)
        platform::ShowMessage(incompleteMessage());
    return r;
}

QByteArray ReportActions::pdf(const report::Report& r)
{
    return document::pdf(documentOf(r));
}

void ReportActions::Print()
{
    const std::optional<report::Report> r = current();
    if (!r)
        return;
    document::printWithPreview(window_, documentOf(*r), setUpPrinter_);
}

void ReportActions::save(const QString& title, const QString& suffix, const QString& filter,
    const std::function<QByteArray(const report::Report&)>& bytes)
{
    const std::optional<report::Report> r = current();
    if (!r)
        return;
    // The proposed name comes from the report's own time, and the bytes are passed as a callback
    // so saveAs decides when to make them.
    document::saveAs(window_, chooseFile_, title, report::fileName(r->made, suffix), filter, [&] { return bytes(*r); });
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
    // The text, the HTML table and the chart image share one mime object, so the receiving program
    // picks the form it takes. release hands ownership to the clipboard.
    auto data = std::make_unique<QMimeData>();
    data->setText(report::plainText(*r));
    data->setHtml(report::htmlTable(*r));
    data->setImageData(report::chartImage(*r, window_->devicePixelRatioF()));
    QGuiApplication::clipboard()->setMimeData(data.release());
}
