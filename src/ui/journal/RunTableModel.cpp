/*
 * Shows the runs the store returns for the current filter and sort, fetched a page at a time as
 * the view calls canFetchMore and fetchMore. Each fetch asks for up to pageSize runs after the
 * position of the last row already held. Filtering and ordering are done by the store: sort and
 * setFilter record the new value and call reload. reload clears the rows under a model reset and
 * fetches the first page again. atEnd_ stops fetching once a page comes back short or the store
 * raises an error, which goes to the error handler.
 */
#include "ui/journal/RunTableModel.h"

#include "ui/Recalculation.h"

#include <QLocale>

namespace journalui {

namespace {

// View column i shows and sorts by columns[i], so reordering this array reorders the table's
// columns together with what each one sorts by.
constexpr journal::SortColumn columns[] = {
    journal::SortColumn::Start,
    journal::SortColumn::Shift,
    journal::SortColumn::Line,
    journal::SortColumn::Order,
    journal::SortColumn::Oee,
    journal::SortColumn::Availability,
    journal::SortColumn::Utilisation,
    journal::SortColumn::Quality,
    journal::SortColumn::OrderedMinutes,
    journal::SortColumn::WorkingMinutes,
    journal::SortColumn::Quantity,
    journal::SortColumn::Rejects,
};
// Derived from the array, so the column count always matches the mapping.
constexpr int columnTotal = static_cast<int>(std::size(columns));

// The four descriptive columns are text and align left; every other column is a number and aligns
// right.
bool numeric(journal::SortColumn column)
{
    using journal::SortColumn;
    switch (column) {
    case SortColumn::Start:
    case SortColumn::Shift:
    case SortColumn::Line:
    case SortColumn::Order:
        return false;
    default:
        return true;
    }
}

} // namespace

// Minutes are converted to seconds first, so 90 minutes goes in as 5400 seconds and comes out as
// the same duration text the calculator shows.
QString minutesText(std::int32_t minutes)
{
    return recalculation::duration(recalculation::minutesToSeconds(minutes));
}

QString runColumnHeader(journal::SortColumn column)
{
    using journal::SortColumn;
    switch (column) {
    case SortColumn::Start:
        return QStringLiteral("Data i start");
    case SortColumn::Shift:
        return QStringLiteral("Zmiana");
    case SortColumn::Line:
        return QStringLiteral("Linia");
    case SortColumn::Order:
        return QStringLiteral("Zlecenie");
    case SortColumn::Oee:
        return QStringLiteral("OEE");
    case SortColumn::Availability:
        return QStringLiteral("Dostępność");
    case SortColumn::Utilisation:
        return QStringLiteral("Wykorzystanie");
    case SortColumn::Quality:
        return QStringLiteral("Jakość");
    case SortColumn::OrderedMinutes:
        return QStringLiteral("Czas zamówiony");
    case SortColumn::WorkingMinutes:
        return QStringLiteral("Efektywny czas pracy");
    case SortColumn::Quantity:
        return QStringLiteral("Ilość");
    case SortColumn::Rejects:
        return QStringLiteral("Braki");
    }
    return {};
}

QString runColumnText(const runs::Run& run, journal::SortColumn column)
{
    using journal::SortColumn;
    const runs::Description& d = run.description;
    switch (column) {
    case SortColumn::Start:
        return d.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + d.start.toString(QStringLiteral("HH:mm"));
    case SortColumn::Shift:
        return d.shift;
    case SortColumn::Line:
        return d.line;
    case SortColumn::Order:
        return d.order;
    case SortColumn::Oee:
        return run.results.oeeText;
    case SortColumn::Availability:
        return run.results.availabilityText;
    case SortColumn::Utilisation:
        return run.results.utilisationText;
    case SortColumn::Quality:
        return run.results.qualityText;
    case SortColumn::OrderedMinutes:
        return minutesText(run.inputs.orderedMinutes);
    case SortColumn::WorkingMinutes:
        return minutesText(run.inputs.workingMinutes);
    case SortColumn::Quantity:
        return QLocale().toString(run.inputs.quantity);
    case SortColumn::Rejects:
        return QLocale().toString(run.inputs.rejects);
    }
    return {};
}

RunTableModel::RunTableModel(journal::Store& store, ErrorHandler onError, QObject* parent)
    : QAbstractTableModel(parent)
    , store_(store)
    , onError_(std::move(onError))
{
}

int RunTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RunTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QVariant RunTableModel::data(const QModelIndex& index, int role) const
{
    // The row range must be guarded, because run() uses at() and would throw.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnTotal)
        return {};
    const journal::SortColumn column = columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return runColumnText(run(index.row()).run, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(numeric(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RunTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnTotal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return runColumnHeader(columns[section]);
    return {};
}

bool RunTableModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the root can fetch more, and only until a short page or an error has set atEnd_.
    return !parent.isValid() && !atEnd_;
}

void RunTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || atEnd_)
        return;
    std::vector<journal::StoredRun> page;
    try {
        std::optional<journal::PagePosition> after;
        // With rows held, the store continues from the last row's position under the current sort.
        // With no rows there is no position, and the first page is read.
        if (!rows_.empty())
            after = store_.positionOf(rows_.back(), sort_);
        page = store_.page(filter_, sort_, after, pageSize);
    } catch (const journal::Error& e) {
        // atEnd_ is set before reporting, so a view that asks again does not retry the store and
        // repeat the message.
        atEnd_ = true;
        onError_(e.message());
        return;
    }
    // A short page ends fetching: 200 rows means there may be more, 137 rows stops. If the last
    // page holds exactly 200 rows, the next fetch returns 0, which is below 200, so fetching ends
    // then with no rows inserted.
    atEnd_ = page.size() < static_cast<size_t>(pageSize);
    if (page.empty())
        return;
    const int first = rowCount();
    // New rows are appended after those held. With 200 rows held and 137 fetched, rows 200 to 336
    // are inserted.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    endInsertRows();
}

void RunTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnTotal)
        return;
    const journal::Sort wanted { columns[column], order == Qt::DescendingOrder };
    // The reload is skipped only when the sort is unchanged and rows are already held. An empty
    // model still reloads, so the first sort call fills the table.
    if (wanted == sort_ && !rows_.empty())
        return;
    sort_ = wanted;
    reload();
}

void RunTableModel::setFilter(const journal::Filter& filter)
{
    filter_ = filter;
    reload();
}

void RunTableModel::reload()
{
    // The reset comes before the fetch so views drop the old rows. atEnd_ is cleared so fetching
    // resumes even after an earlier error stopped it.
    beginResetModel();
    rows_.clear();
    atEnd_ = false;
    endResetModel();
    fetchMore({});
}

std::optional<int> RunTableModel::rowOf(std::int64_t id) const
{
    // This is a linear search over the fetched rows only; a run not yet paged in gives nullopt.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace journalui
