#pragma once

#include "journal/Store.h"
#include "ui/Document.h"
#include "ui/journal/TrendChart.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPainter;
class QPrinter;
class QWidget;

// The report of a period: the runs a filter leaves, on A4 pages (their roll-up, the trend
// and the loss Pareto on the first page, then the table as the window groups it).
namespace journalui {

struct PeriodQuery {
    journal::Filter filter;
    journal::Grouping grouping = journal::Grouping::None;
    journal::Sort sort;
};

struct PeriodReport {
    QString title;
    QDateTime made;
    QString madeAt; // "Sporządzono: …"
    QString scope; // the filter in words
    journal::RollUp total;
    journal::Grouping grouping = journal::Grouping::None;
    std::vector<journal::RollUp> groups; // grouped
    std::vector<journal::StoredRun> runs; // not grouped: the first in the table's order
    QString tableNote; // says when the table holds only the first runs
    TrendView trend;
    std::vector<journal::Loss> losses;
    QString footer;
};

// Runs in the report's table at most: a longer table belongs in the export.
inline constexpr int periodReportRuns = 1000;

// Reads everything the report shows; raises the store's error.
PeriodReport buildPeriodReport(journal::Store& store, const PeriodQuery& query, const QDateTime& made);

// The table's rows that fit a page, and the pages of the report.
int periodRowsPerPage();
int periodPageCount(const PeriodReport& r);
// Paints page `page` (from 0) in page units.
void paintPeriodPage(QPainter& painter, const PeriodReport& r, int page);
document::Document periodDocument(const PeriodReport& r);
// "raport-okresu-OEE-<yyyy-MM-dd_HH-mm-ss>.pdf".
QString periodFileName(const QDateTime& made);

// "Drukuj raport okresu…" and "Zapisz raport okresu PDF…" for the journal window.
class PeriodReportActions : public QObject {
    Q_OBJECT

public:
    using QuerySource = std::function<PeriodQuery()>;

    PeriodReportActions(QWidget* window, journal::Store& store, QuerySource query);
    ~PeriodReportActions() override;

    QMenu* menu() const { return menu_.get(); }
    QAction* printAction() const { return print_; }
    QAction* savePdfAction() const { return savePdf_; }
    void setFileChooser(document::FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void setPrinterSetup(std::function<void(QPrinter&)> setup) { setUpPrinter_ = std::move(setup); }

    void print();
    void savePdf();

private:
    std::optional<PeriodReport> current() const;

    QWidget* window_;
    journal::Store& store_;
    QuerySource query_;
    document::FileChooser chooseFile_;
    std::function<void(QPrinter&)> setUpPrinter_;
    std::unique_ptr<QMenu> menu_;
    QAction* print_ = nullptr;
    QAction* savePdf_ = nullptr;
};

} // namespace journalui
