#pragma once

#include "journal/Store.h"

#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableView;
class QTimer;

namespace journalui {

class JournalCharts;
class ExchangeActions;
class RollUpTableModel;
class RunTableModel;

// "Dziennik przebiegów": the runs in a table with filters, their roll-up under it, or one
// roll-up row per group. A run is opened (double-click or Enter) into the calculator
// through runOpened; its description can be edited; runs are deleted after a confirmation,
// and the last deletion can be undone.
class JournalWindow : public QWidget {
    Q_OBJECT

public:
    // Asks a yes/no question; true for yes.
    using Confirmation = std::function<bool(QWidget*, const QString& question)>;

    JournalWindow(journal::Store& store, QWidget* parent = nullptr);
    ~JournalWindow() override;

    void setConfirmation(Confirmation confirm) { confirm_ = std::move(confirm); }

    QTableView* table() const { return table_; }
    RunTableModel* runs() const { return runs_; }
    RollUpTableModel* groups() const { return groups_; }
    QLabel* totalLabel() const { return total_; }
    QCheckBox* fromUsed() const { return fromUsed_; }
    QCheckBox* toUsed() const { return toUsed_; }
    QDateEdit* fromField() const { return from_; }
    QDateEdit* toField() const { return to_; }
    QComboBox* lineField() const { return line_; }
    QComboBox* shiftField() const { return shift_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* groupingField() const { return grouping_; }
    QAction* openAction() const { return open_; }
    QAction* editAction() const { return edit_; }
    QAction* removeAction() const { return remove_; }
    QAction* undoAction() const { return undo_; }
    JournalCharts* charts() const { return charts_; }
    ExchangeActions* exchange() const { return exchange_; }

    // The filter as the fields read.
    journal::Filter filter() const;
    // Reads the journal again with the fields' filter and grouping.
    void refresh();

    void openCurrent();
    void editCurrent();
    void removeSelected();
    void undoRemoval();
    // Selects the rows that hold the point's runs: the group row when the table is grouped,
    // else the run's row, fetching pages until it is loaded.
    void selectRunsOf(const journal::TrendPoint& point);

Q_SIGNALS:
    void runOpened(const journal::StoredRun& run);

private:
    void buildFilters(QHBoxLayout* row);
    void buildActions(QHBoxLayout* row);
    void addExchange(QHBoxLayout* row);
    journal::Grouping grouping() const;
    void showRuns();
    void showGroups(journal::Grouping grouping);
    void showTotal(const journal::Filter& filter);
    void fitColumns();
    void openGroup(const journal::RollUp& group);
    void refillLines();
    void updateActions();
    std::vector<std::int64_t> selectedIds() const;
    void report(const QString& message) const;

    journal::Store& store_;
    Confirmation confirm_;
    RunTableModel* runs_;
    RollUpTableModel* groups_;
    QTableView* table_ = nullptr;
    JournalCharts* charts_ = nullptr;
    QLabel* total_ = nullptr;
    QCheckBox* fromUsed_ = nullptr;
    QCheckBox* toUsed_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QComboBox* line_ = nullptr;
    QComboBox* shift_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* grouping_ = nullptr;
    QTimer* searchDelay_ = nullptr;
    QAction* open_ = nullptr;
    QAction* edit_ = nullptr;
    QAction* remove_ = nullptr;
    QAction* undo_ = nullptr;
    ExchangeActions* exchange_ = nullptr;
    std::vector<journal::StoredRun> lastRemoved_;
};

} // namespace journalui
