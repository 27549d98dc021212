#pragma once

#include "journal/Store.h"
#include "ui/journal/TrendChart.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QTabWidget;
class QTimer;
class QToolButton;

namespace journalui {

class ParetoWidget;
class PeriodReportActions;
class TrendWidget;

// The journal's pictures beside its table: the trend ("Trend") and the loss Pareto
// ("Straty") of the runs the window's filter leaves, read again a moment after the filter
// or the grouping changes so the table shows first; and the report of the period.
class JournalCharts : public QWidget {
    Q_OBJECT

public:
    // Single runs in the trend at most; the latest are shown when there are more.
    static constexpr int maxRuns = 500;

    JournalCharts(journal::Store& store, QWidget* parent = nullptr);
    ~JournalCharts() override;

    // The runs to show; they are read from the store once control returns to the event loop.
    void setQuery(const journal::Filter& filter, journal::Grouping grouping, const journal::Sort& sort);
    // Reads the trend and the losses now.
    void reload();

    QTabWidget* tabs() const { return tabs_; }
    TrendWidget* trend() const { return trend_; }
    ParetoWidget* pareto() const { return pareto_; }
    QCheckBox* seriesBox(TrendSeries series) const { return boxes_[static_cast<std::size_t>(series)]; }
    QLabel* trendStatus() const { return trendStatus_; }
    QLabel* paretoStatus() const { return paretoStatus_; }
    PeriodReportActions* periodReport() const { return report_; }

Q_SIGNALS:
    // A point was clicked or chosen with Enter: the window selects its runs.
    void pointActivated(const journal::TrendPoint& point);

private:
    QWidget* buildTrendPage();
    QWidget* buildParetoPage();

    journal::Store& store_;
    journal::Filter filter_;
    journal::Grouping grouping_ = journal::Grouping::None;
    journal::Sort sort_;
    QTimer* pending_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    TrendWidget* trend_ = nullptr;
    ParetoWidget* pareto_ = nullptr;
    std::array<QCheckBox*, 4> boxes_ {};
    QLabel* trendStatus_ = nullptr;
    QLabel* paretoStatus_ = nullptr;
    PeriodReportActions* report_ = nullptr;
};

} // namespace journalui
