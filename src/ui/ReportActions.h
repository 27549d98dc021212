#pragma once

#include "ui/Report.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QPrinter;
class QWidget;

// The window's way out to paper and other programs: print with a preview, save a PDF
// report or the chart as PNG, copy the results. Files are written only when asked, whole or
// not at all; a failed write is reported in one message with its reason.
class ReportActions : public QObject {
    Q_OBJECT

public:
    // The report of the window's current results; none while they are incomplete.
    using ReportSource = std::function<std::optional<report::Report>()>;
    // Asks for the file to write (empty when cancelled): parent, title, proposed path, filter.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    // Adjusts the printer before the preview shows it.
    using PrinterSetup = std::function<void(QPrinter&)>;

    ReportActions(QWidget* window, ReportSource source);
    ~ReportActions() override;

    QAction* printAction() const { return print_; }
    QAction* savePdfAction() const { return savePdf_; }
    QAction* copyAction() const { return copy_; }
    QAction* savePngAction() const { return savePng_; }
    // The context menu with the four actions.
    QMenu* menu() const { return menu_.get(); }

    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void setPrinterSetup(PrinterSetup setup) { setUpPrinter_ = std::move(setup); }

    void Print();
    void SavePdf();
    void Copy();
    void SavePng();

    // What the user is told when the results are incomplete: nothing is reported or kept.
    static QString incompleteMessage();

    // The report as a one-page PDF document.
    static QByteArray pdf(const report::Report& r);

private:
    std::optional<report::Report> current() const;
    void save(const QString& title, const QString& suffix, const QString& filter,
        const std::function<QByteArray(const report::Report&)>& bytes);

    QWidget* window_;
    ReportSource source_;
    FileChooser chooseFile_;
    PrinterSetup setUpPrinter_;
    std::unique_ptr<QMenu> menu_;
    QAction* print_ = nullptr;
    QAction* savePdf_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* savePng_ = nullptr;
};
