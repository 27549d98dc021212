#pragma once

#include "journal/Import.h"
#include "journal/Store.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace journalui {

// Where the mapping chosen for a file layout is kept; the journal's settings by default.
struct MappingMemory {
    std::function<QStringList(const QStringList& header)> load;
    std::function<void(const QStringList& header, const QStringList& mapping)> save;
};
MappingMemory journalMappingMemory();

// "Import przebiegów": the preview of a file before anything is stored. Every line's
// problems (line, column, why) and every result that disagrees with the recalculation are
// listed; "Importuj" stores the whole file as one transaction and is enabled only when no
// line has a problem. A header whose names are not the layout's is mapped first
// ("Przyporządkuj kolumny…"); the mapping is remembered for files of that header.
class ImportDialog : public QDialog {
    Q_OBJECT

public:
    using MappingChooser = std::function<std::optional<QStringList>(
        QWidget* parent, const QStringList& header, const QStringList& mapping)>;

    ImportDialog(journal::Store& store, const QString& path, MappingMemory memory, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Replaces the mapping dialog (tests).
    void setMappingChooser(MappingChooser chooser) { chooseMapping_ = std::move(chooser); }

    const journal::ImportReport& report() const { return report_; }
    std::int64_t stored() const { return stored_; }
    QTableWidget* lines() const { return table_; }
    QLabel* summary() const { return summary_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* mappingButton() const { return mapping_; }

    // Whether the header's names did not fit the layout, so that no line was read.
    bool headerNeedsMapping() const { return headerProblem_.isEmpty() && !report_.ok() && report_.runs == 0; }

    // Reads the file again with the current mapping and shows what it found.
    void check();
    void chooseMapping();
    // Stores the file; closes the dialog when it went in.
    void importFile();

private:
    journal::ImportOptions options() const;
    void showReport(const journal::ImportReport& report);

    journal::Store& store_;
    QString path_;
    MappingMemory memory_;
    MappingChooser chooseMapping_;
    QStringList header_;
    QString headerProblem_;
    QStringList mappingChosen_;
    journal::ImportReport report_;
    std::int64_t stored_ = 0;
    QLabel* summary_;
    QTableWidget* table_;
    QPushButton* mapping_;
    QPushButton* import_;
};

} // namespace journalui
