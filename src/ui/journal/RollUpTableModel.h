#pragma once

#include "journal/RollUps.h"
#include "journal/Store.h"

#include <QAbstractTableModel>
#include <vector>

namespace journalui {

// One row per group of runs (a line, a shift, a day, a week or a month), each its own
// roll-up from summed times. Sorted here, as the groups are few; by OEE the worst comes
// first unless the user turns the order round.
class RollUpTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Group,
        Runs,
        Oee,
        Availability,
        Utilisation,
        Quality,
        Ordered,
        Working,
        Produced,
        Rejects,
        ColumnCount
    };

    explicit RollUpTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void setGroups(journal::Grouping grouping, std::vector<journal::RollUp> groups);
    journal::Grouping grouping() const { return grouping_; }
    const journal::RollUp& group(int row) const { return groups_.at(static_cast<size_t>(row)); }

private:
    void applySort();

    journal::Grouping grouping_ = journal::Grouping::None;
    std::vector<journal::RollUp> groups_;
    int sortColumn_ = Oee;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

using journal::groupingName;
// The texts of a roll-up's column, shared by the group rows and the total under the table.
QString rollUpText(const journal::RollUp& r, RollUpTableModel::Column column);
QString rollUpHeader(RollUpTableModel::Column column, journal::Grouping grouping);

} // namespace journalui
