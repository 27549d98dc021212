/*
 * Shows an import preview before anything is stored. The constructor reads the file's header once,
 * loads the mapping remembered for that header, and runs check(). check() asks
 * journal::checkImport for a report, and showReport puts it into the problem table and the
 * summary. Choosing a mapping saves it through MappingMemory and checks again. importFile stores
 * the file only when the last report was clean. If the file now fails, it shows the new report;
 * otherwise it records the stored count and accepts the dialog.
 */
#include "ui/journal/ImportDialog.h"

#include "journal/Settings.h"
#include "platform/Message.h"
#include "ui/Guarded.h"
#include "ui/journal/ColumnMappingDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace journalui {

namespace {

// This is the default MappingChooser. It runs the column mapping dialog modally and returns
// nullopt on cancel, otherwise the dialog's mapping.
std::optional<QStringList> askMapping(QWidget* parent, const QStringList& header, const QStringList& mapping)
{
    ColumnMappingDialog dialog(header, mapping, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.mapping();
}

// The wait cursor while a large file is read.
class Busy {
public:
    // The override cursor is pushed here and popped in the destructor, so leaving the scope by
    // return or by exception restores it. Copying is deleted so that one object pops exactly once.
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

QTableWidgetItem* item(const QString& text)
{
    // Cells are cut to 500 characters plus an ellipsis, so one huge field cannot widen the table;
    // a 700-character reason shows its first 500. The flags leave out editing.
    auto* cell = new QTableWidgetItem(text.size() > 500 ? text.left(500) + u'…' : text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return cell;
}

} // namespace

// The default memory is the journal's own load and save of import mappings.
MappingMemory journalMappingMemory()
{
    return { journal::loadImportMapping, journal::saveImportMapping };
}

ImportDialog::ImportDialog(journal::Store& store, const QString& path, MappingMemory memory, QWidget* parent)
    : QDialog(parent)
    , store_(store)
    , path_(path)
    , memory_(std::move(memory))
    , chooseMapping_(askMapping)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Import przebiegów – %1").arg(QFileInfo(path).fileName()));

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);

    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("problems"));
    table_->setAccessibleName(QStringLiteral("Problemy i rozbieżności"));
    table_->setHorizontalHeaderLabels(
        { QStringLiteral("Wiersz"), QStringLiteral("Kolumna"), QStringLiteral("Problem lub rozbieżność") });
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);

    auto* buttons = new QDialogButtonBox(this);
    mapping_ = buttons->addButton(QStringLiteral("&Przyporządkuj kolumny…"), QDialogButtonBox::ActionRole);
    import_ = buttons->addButton(QStringLiteral("&Importuj"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    import_->setDefault(true);
    onEvent(this, mapping_, &QPushButton::clicked, &ImportDialog::chooseMapping);
    onEvent(this, import_, &QPushButton::clicked, &ImportDialog::importFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(760, 420);

    headerProblem_ = journal::readImportHeader(path_, header_);
    if (headerProblem_.isEmpty() && memory_.load)
        mappingChosen_ = memory_.load(header_);
    // The first check runs in the constructor, so the table, the summary and the button states are
    // ready before exec().
    check();
}

ImportDialog::~ImportDialog() = default;

journal::ImportOptions ImportDialog::options() const
{
    journal::ImportOptions o;
    // Only the mapping is set; every other import option keeps its default.
    o.mapping = mappingChosen_;
    return o;
}

void ImportDialog::check()
{
    journal::ImportReport report;
    // A header problem replaces the read altogether. The report holds one problem and no runs, so
    // Importuj stays disabled.
    if (!headerProblem_.isEmpty()) {
        report.problemCount = 1;
        report.problems.push_back({ 1, {}, headerProblem_ });
    } else {
        const Busy busy;
        try {
            report = journal::checkImport(path_, options());
        } catch (const platform::Error& e) {
            report.problemCount = 1;
            report.problems.push_back({ 0, {}, e.message() });
        }
    }
    showReport(report);
}

void ImportDialog::showReport(const journal::ImportReport& report)
{
    // The report is kept so that importFile can refuse to store while the last check found
    // problems.
    report_ = report;
    table_->setRowCount(0);
    const auto addRow = [this](std::int64_t line, const QString& column, const QString& text) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        // Line numbers of 0 or less show as an empty cell.
        table_->setItem(row, 0, item(line > 0 ? QString::number(line) : QString()));
        table_->setItem(row, 1, item(column));
        table_->setItem(row, 2, item(text));
    };
    for (const journal::ImportProblem& p : report.problems)
        addRow(p.line, p.column, p.reason);
    for (const journal::ImportMismatch& m : report.mismatches)
        addRow(
            m.line, m.column, QStringLiteral("ostrzeżenie: w pliku „%1”, z obliczenia „%2”").arg(m.inFile, m.computed));
    table_->resizeColumnToContents(0);
    table_->resizeColumnToContents(1);

    QStringList parts;
    parts << QStringLiteral("Przebiegów w pliku: %1.").arg(report.runs);
    if (report.ok())
        parts << QStringLiteral("Błędów nie znaleziono: „Importuj” zapisze cały plik w dzienniku.");
    else
        parts << QStringLiteral("Problemów: %1 – popraw plik albo przyporządkowanie kolumn; nic nie zostanie zapisane.")
                     .arg(report.problemCount);
    if (report.mismatchCount > 0)
        parts << QStringLiteral("Wyników różnych od obliczonych: %1 (zapisane zostaną wyniki obliczone).")
                     .arg(report.mismatchCount);
    // The lists can hold fewer entries than the counts. For example, problemCount 120 with 100
    // problems listed adds the note that only the first are shown.
    if (report.problemCount > static_cast<std::int64_t>(report.problems.size())
        || report.mismatchCount > static_cast<std::int64_t>(report.mismatches.size()))
        parts << QStringLiteral("Lista pokazuje pierwsze z nich.");
    summary_->setText(parts.join(u' '));
    // Importuj needs a clean report with at least one run, so a clean but empty file leaves it
    // disabled.
    import_->setEnabled(report.ok() && report.runs > 0);
    // Mapping is offered only when a header was read.
    mapping_->setEnabled(!header_.isEmpty());
}

void ImportDialog::chooseMapping()
{
    // With no mapping chosen yet, the chooser starts from the one matched by column names.
    const QStringList current = mappingChosen_.isEmpty() ? journal::mappingByName(header_) : mappingChosen_;
    const std::optional<QStringList> chosen = chooseMapping_(this, header_, current);
    if (!chosen)
        return;
    mappingChosen_ = *chosen;
    // A failed save is reported, but the chosen mapping is still used for the check that follows.
    if (memory_.save) {
        try {
            memory_.save(header_, mappingChosen_);
        } catch (const journal::Error& e) {
            platform::ShowMessage(e.message());
        }
    }
    check();
}

void ImportDialog::importFile()
{
    // Nothing is stored unless the last report shown was clean.
    if (!report_.ok())
        return;
    journal::ImportReport report;
    {
        const Busy busy;
        try {
            // The file is read again here, so what goes in follows the file's contents now, not at
            // preview time.
            report = journal::importRuns(store_, path_, options());
        } catch (const platform::Error& e) {
            platform::ShowMessage(e.message());
            return;
        }
    }
    if (!report.ok()) {
        showReport(report); // the file changed since it was checked
        return;
    }
    // The caller reads this count through stored() once exec() returns Accepted.
    stored_ = report.stored;
    accept();
}

} // namespace journalui
