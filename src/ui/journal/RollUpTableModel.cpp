/*
 * Supplies the roll-up table's column headers and cell texts, and keeps the group rows sorted in
 * memory. setGroups replaces every row under a model reset and sorts them before the reset ends.
 * sort records the column and order, then reorders the rows between layout signals. rollUpText and
 * rollUpHeader are free functions, so text outside the model can use the same wording. Only the
 * first column's header depends on the grouping, and a change of grouping re-announces that one
 * section.
 */
#include "ui/journal/RollUpTableModel.h"

#include "ui/Recalculation.h"

#include <QLocale>
#include <algorithm>
#include <tuple>

namespace journalui {

// The first column's header names the grouping, so it changes whenever the rows are grouped
// another way; ColumnCount is not a real column and falls through to an empty string.
QString rollUpHeader(RollUpTableModel::Column column, journal::Grouping grouping)
{
    using C = RollUpTableModel::Column;
    switch (column) {
    case C::Group:
        return groupingName(grouping);
    case C::Runs:
        return QStringLiteral("Przebiegi");
    case C::Oee:
        return QStringLiteral("OEE");
    case C::Availability:
        return QStringLiteral("Dostępność");
    case C::Utilisation:
        return QStringLiteral("Wykorzystanie");
    case C::Quality:
        return QStringLiteral("Jakość");
    case C::Ordered:
        return QStringLiteral("Czas zamówiony");
    case C::Working:
        return QStringLiteral("Efektywny czas pracy");
    case C::Produced:
        return QStringLiteral("Ilość");
    case C::Rejects:
        return QStringLiteral("Braki");
    case C::ColumnCount:
        break;
    }
    return {};
}

// Counts are formatted with the user's locale and times with the calculator's duration text. The
// percentage columns show the texts the roll-up already carries, while applySort compares its
// numeric percent fields.
QString rollUpText(const journal::RollUp& r, RollUpTableModel::Column column)
{
    using C = RollUpTableModel::Column;
    switch (column) {
    case C::Group:
        return r.group;
    case C::Runs:
        return QLocale().toString(static_cast<qlonglong>(r.runs));
    case C::Oee:
        return r.oeeText;
    case C::Availability:
        return r.availabilityText;
    case C::Utilisation:
        return r.utilisationText;
    case C::Quality:
        return r.qualityText;
    case C::Ordered:
        return recalculation::duration(r.orderedSeconds);
    case C::Working:
        return recalculation::duration(r.workingSeconds);
    case C::Produced:
        return QLocale().toString(static_cast<qlonglong>(r.produced));
    case C::Rejects:
        return QLocale().toString(static_cast<qlonglong>(r.rejects));
    case C::ColumnCount:
        break;
    }
    return {};
}

RollUpTableModel::RollUpTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int RollUpTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, so any real row reports no children.
    return parent.isValid() ? 0 : static_cast<int>(groups_.size());
}

int RollUpTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RollUpTableModel::data(const QModelIndex& index, int role) const
{
    // Rows beyond groups_ must be rejected here, because group() uses at() and would throw.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const auto column = static_cast<Column>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return rollUpText(group(index.row()), column);
    case Qt::TextAlignmentRole:
        // The group name is left-aligned and every numeric column right-aligned, so digits line up
        // down the column.
        return QVariant::fromValue(Qt::Alignment(column == Group ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RollUpTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class, which numbers the
    // rows.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return rollUpHeader(static_cast<Column>(section), grouping_);
    return {};
}

void RollUpTableModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the range, such as -1, is ignored and the current order stays.
    if (column < 0 || column >= ColumnCount)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    // The number of rows does not change, only their order, so layout signals with
    // VerticalSortHint are used instead of a full reset.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    applySort();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RollUpTableModel::setGroups(journal::Grouping grouping, std::vector<journal::RollUp> groups)
{
    beginResetModel();
    // This must be compared before grouping_ is overwritten. Only the Group header depends on the
    // grouping, so only that section is signalled afterwards.
    const bool headerChanged = grouping != grouping_;
    grouping_ = grouping;
    groups_ = std::move(groups);
    // Sorting inside the reset means views only ever see sorted rows, in the column and order last
    // chosen. The default is OEE ascending, so the worst group comes first.
    applySort();
    endResetModel();
    if (headerChanged)
        Q_EMIT headerDataChanged(Qt::Horizontal, Group, Group);
}

void RollUpTableModel::applySort()
{
    // The group's own order (a day, a week) is its earliest date; ties keep the store's order.
    const auto key = [this](const journal::RollUp& r) {
        // Each column becomes a (number, text) key. Group compares only the names because its
        // number is always 0, and numeric columns compare only the number. For example, OEE 62.5
        // sorts ahead of 71.0 in ascending order. Rejects and ColumnCount both fall to the rejects
        // key below.
        switch (static_cast<Column>(sortColumn_)) {
        case Group:
            return std::tuple<double, QString>(0, r.group);
        case Runs:
            return std::tuple<double, QString>(static_cast<double>(r.runs), {});
        case Oee:
            return std::tuple<double, QString>(r.oeePercent, {});
        case Availability:
            return std::tuple<double, QString>(r.availabilityPercent, {});
        case Utilisation:
            return std::tuple<double, QString>(r.utilisationPercent, {});
        case Quality:
            return std::tuple<double, QString>(r.qualityPercent, {});
        case Ordered:
            return std::tuple<double, QString>(static_cast<double>(r.orderedSeconds), {});
        case Working:
            return std::tuple<double, QString>(static_cast<double>(r.workingSeconds), {});
        case Produced:
            return std::tuple<double, QString>(static_cast<double>(r.produced), {});
        case Rejects:
        case ColumnCount:
            break;
        }
        return std::tuple<double, QString>(static_cast<double>(r.rejects), {});
    };
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    // Descending swaps the arguments instead of negating the result, so equal keys still compare
    // false both ways. stable_sort then keeps equal keys in their previous order.
    std::stable_sort(groups_.begin(), groups_.end(), [&](const journal::RollUp& a, const journal::RollUp& b) {
        return descending ? key(b) < key(a) : key(a) < key(b);
    });
}

} // namespace journalui
