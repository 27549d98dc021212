#pragma once

#include "journal/Store.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <vector>

namespace journalui {

// The runs a filter leaves, one row each, fetched a page at a time as the view asks for
// more rows, so a journal of any size opens at once. Column i sorts by SortColumn i.
// Every text is plain; a failure of the store ends the fetching and is reported once
// through the error handler given.
class RunTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using ErrorHandler = std::function<void(const QString&)>;

    RunTableModel(journal::Store& store, ErrorHandler onError, QObject* parent = nullptr);

    static constexpr int pageSize = 200;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

    const journal::Filter& filter() const { return filter_; }
    void setFilter(const journal::Filter& filter);
    const journal::Sort& sortOrder() const { return sort_; }
    // Reads the first page again, after the journal changed.
    void reload();

    const journal::StoredRun& run(int row) const { return rows_.at(static_cast<size_t>(row)); }
    // The row that shows the run, if it is fetched.
    std::optional<int> rowOf(std::int64_t id) const;

private:
    journal::Store& store_;
    ErrorHandler onError_;
    journal::Filter filter_;
    journal::Sort sort_;
    std::vector<journal::StoredRun> rows_;
    bool atEnd_ = false;
};

// The texts the table shows for a run's column.
QString runColumnText(const runs::Run& run, journal::SortColumn column);
QString runColumnHeader(journal::SortColumn column);
// A whole number of minutes as the calculator's duration text.
QString minutesText(std::int32_t minutes);

} // namespace journalui
