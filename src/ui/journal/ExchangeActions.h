#pragma once

#include "journal/Export.h"
#include "journal/Store.h"
#include "ui/journal/ImportDialog.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QWidget;

namespace journalui {

// The journal window's "Eksportuj…" and "Importuj…": the filtered runs and the window's
// grouping to a workbook or CSV file, and runs from such a file through the import's
// preview.
class ExchangeActions : public QObject {
    Q_OBJECT

public:
    struct ExportChoice {
        QString path;
        journal::FileFormat format = journal::FileFormat::Xlsx;
    };
    // Asks where to export and in which format; none when the user cancels.
    using ExportChooser = std::function<std::optional<ExportChoice>(QWidget* parent)>;
    // Asks for the file to import; empty when the user cancels.
    using ImportChooser = std::function<QString(QWidget* parent)>;
    // Shows the preview of the file (modal); the number of runs stored.
    using ImportPreview = std::function<std::int64_t(QWidget* parent, journal::Store& store, const QString& path)>;

    ExchangeActions(journal::Store& store, QWidget* window, std::function<journal::Filter()> filter,
        std::function<journal::Grouping()> grouping);
    ~ExchangeActions() override;

    QAction* exportAction() const { return export_; }
    QAction* importAction() const { return import_; }

    void setExportChooser(ExportChooser chooser) { chooseExport_ = std::move(chooser); }
    void setImportChooser(ImportChooser chooser) { chooseImport_ = std::move(chooser); }
    void setImportPreview(ImportPreview preview) { preview_ = std::move(preview); }

    void exportRuns();
    void importRuns();

Q_SIGNALS:
    // Runs went into the journal.
    void imported(std::int64_t runs);

private:
    journal::Store& store_;
    QWidget* window_;
    std::function<journal::Filter()> filter_;
    std::function<journal::Grouping()> grouping_;
    ExportChooser chooseExport_;
    ImportChooser chooseImport_;
    ImportPreview preview_;
    QAction* export_;
    QAction* import_;
};

} // namespace journalui
