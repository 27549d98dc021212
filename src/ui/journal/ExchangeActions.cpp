/*
 * Two actions, owned by this object: export asks for a path and format, then writes the runs
 * picked by the current filter and grouping; import asks for a file, runs the preview dialog and
 * reports how many runs it stored. The choosing and preview steps are function members, set to the
 * file dialogs and ImportDialog, and the actions call them only through those members. Export
 * errors of type platform::Error are shown as a message, with the wait cursor restored on both
 * paths.
 */
#include "ui/journal/ExchangeActions.h"

#include "platform/Message.h"
#include "ui/Guarded.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace journalui {

namespace {

const QString xlsxFilter = QStringLiteral("Skoroszyt Excel (*.xlsx)");
const QString semicolonFilter = QStringLiteral("CSV, średnik i przecinek dziesiętny (*.csv)");
const QString commaFilter = QStringLiteral("CSV, przecinek i kropka dziesiętna (*.csv)");

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<ExchangeActions::ExportChoice> askExport(QWidget* parent)
{
    // Starting with the XLSX filter preselects it in the dialog, and the dialog overwrites it with
    // the user's choice.
    QString chosenFilter = xlsxFilter;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Eksport przebiegów"),
        documents() + QStringLiteral("/dziennik.xlsx"),
        QStringList { xlsxFilter, semicolonFilter, commaFilter }.join(QStringLiteral(";;")), &chosenFilter);
    if (path.isEmpty())
        return std::nullopt;
    ExchangeActions::ExportChoice choice;
    // Any filter other than XLSX or comma CSV is read as semicolon CSV.
    choice.format = chosenFilter == xlsxFilter ? journal::FileFormat::Xlsx
        : chosenFilter == commaFilter          ? journal::FileFormat::CsvComma
                                               : journal::FileFormat::CsvSemicolon;
    const QString extension
        = choice.format == journal::FileFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    // The extension is added unless it is already there, in any case. For example, "plan" becomes
    // "plan.xlsx", "plan.CSV" stays as it is for CSV, and "plan.csv" becomes "plan.csv.xlsx" when
    // XLSX is chosen.
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    choice.path = path;
    return choice;
}

QString askImport(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Import przebiegów"), documents(),
        QStringLiteral("Arkusze (*.xlsx *.csv);;Wszystkie pliki (*)"));
}

std::int64_t previewWithDialog(QWidget* parent, journal::Store& store, const QString& path)
{
    ImportDialog dialog(store, path, journalMappingMemory(), parent);
    // A header of other names goes straight to the mapping, over the preview of its problems.
    if (dialog.headerNeedsMapping())
        QTimer::singleShot(0, &dialog, [&dialog] { guarded([&dialog] { dialog.chooseMapping(); }); });
    // Cancelling the preview counts as nothing stored.
    return dialog.exec() == QDialog::Accepted ? dialog.stored() : 0;
}

} // namespace

ExchangeActions::ExchangeActions(journal::Store& store, QWidget* window, std::function<journal::Filter()> filter,
    std::function<journal::Grouping()> grouping)
    : QObject(window)
    , store_(store)
    , window_(window)
    , filter_(std::move(filter))
    , grouping_(std::move(grouping))
    , chooseExport_(askExport)
    , chooseImport_(askImport)
    , preview_(previewWithDialog)
    , export_(new QAction(QStringLiteral("Eksportuj…"), this))
    , import_(new QAction(QStringLiteral("Importuj…"), this))
{
    export_->setObjectName(QStringLiteral("exportRuns"));
    export_->setToolTip(QStringLiteral("Zapisz wybrane przebiegi i podsumowanie w pliku XLSX lub CSV"));
    import_->setObjectName(QStringLiteral("importRuns"));
    import_->setToolTip(QStringLiteral("Wczytaj przebiegi z pliku XLSX lub CSV"));
    onEvent(this, export_, &QAction::triggered, &ExchangeActions::exportRuns);
    onEvent(this, import_, &QAction::triggered, &ExchangeActions::importRuns);
}

ExchangeActions::~ExchangeActions() = default;

void ExchangeActions::exportRuns()
{
    const std::optional<ExportChoice> choice = chooseExport_(window_);
    if (!choice)
        return;
    journal::ExportOptions options;
    options.filter = filter_();
    options.grouping = grouping_();
    options.format = choice->format;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        journal::exportRuns(store_, choice->path, options);
    } catch (const platform::Error& e) {
        QApplication::restoreOverrideCursor();
        platform::ShowMessage(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
}

void ExchangeActions::importRuns()
{
    const QString path = chooseImport_(window_);
    if (path.isEmpty())
        return;
    const std::int64_t stored = preview_(window_, store_, path);
    // The signal is emitted only when at least one run was stored.
    if (stored > 0)
        Q_EMIT imported(stored);
}

} // namespace journalui
