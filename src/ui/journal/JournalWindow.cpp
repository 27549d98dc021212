/*
 * Runs the journal window: a filter row, a table that swaps between the run model and the roll-up
 * model, a total line, action buttons and the charts. Every filter change ends in refresh, at once
 * for dates and grouping, or after a 250 ms typing delay for text. refresh picks the model by
 * grouping, recomputes the total, passes the query to the charts and updates the actions. Edits,
 * removals, undo and imports write through the store, then refill the line names and refresh.
 * Store errors are shown as messages and leave the window usable.
 */
#include "ui/journal/JournalWindow.h"

#include "platform/Message.h"
#include "ui/Guarded.h"
#include "ui/journal/DescriptionDialog.h"
#include "ui/journal/ExchangeActions.h"
#include "ui/journal/JournalCharts.h"
#include "ui/journal/RollUpTableModel.h"
#include "ui/journal/RunTableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace journalui {

namespace {

// This is the default confirmation: a Yes/No box with No as its default button, so Enter alone
// does not delete anything.
bool askWithBox(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, parent->windowTitle(), question, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nie"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QLabel* plainLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    // The accessible name is the label without its mnemonic and colon; "&Linia:" gives "Linia".
    buddy->setAccessibleName(QString(text).remove(u'&').remove(u':'));
    return label;
}

QComboBox* editableFilter(const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    // Typed text filters but is never added to the list. The items come only from code, such as
    // refillLines and the shift list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(10);
    return box;
}

// Delay after a keystroke in a text filter before the journal is read again, so typing
// stays fluent on a large journal.
constexpr int typingDelayMs = 250;

} // namespace

JournalWindow::JournalWindow(journal::Store& store, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , store_(store)
    , confirm_(askWithBox)
    , runs_(new RunTableModel(
          store, [this](const QString& message) { report(message); }, this))
    , groups_(new RollUpTableModel(this))
{
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(QStringLiteral("Dziennik przebiegów"));
    resize(1360, 620);

    auto* filters = new QHBoxLayout;
    buildFilters(filters);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("runs"));
    table_->setAccessibleName(QStringLiteral("Przebiegi"));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSortingEnabled(true);
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Activation by double-click or Enter opens the current row. A run opens in the calculator; a
    // group opens as its runs.
    connect(table_, &QAbstractItemView::activated, this, [this] { guarded([this] { openCurrent(); }); });

    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("total"));
    total_->setTextFormat(Qt::PlainText);
    total_->setWordWrap(true);
    total_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab focus lets keyboard users reach the total and select it.
    total_->setFocusPolicy(Qt::TabFocus);
    total_->setAccessibleName(QStringLiteral("Razem"));

    auto* buttons = new QHBoxLayout;
    buildActions(buttons);

    charts_ = new JournalCharts(store, this);
    connect(charts_, &JournalCharts::pointActivated, this,
        [this](const journal::TrendPoint& p) { guarded([this, &p] { selectRunsOf(p); }); });
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("tableAndCharts"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(table_);
    splitter->addWidget(charts_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(splitter, 1);
    layout->addWidget(total_);
    layout->addLayout(buttons);

    // There is one single-shot timer, and each keystroke restarts it, so refresh runs 250 ms after
    // the last one.
    searchDelay_ = new QTimer(this);
    searchDelay_->setSingleShot(true);
    searchDelay_->setInterval(typingDelayMs);
    onEvent(this, searchDelay_, &QTimer::timeout, &JournalWindow::refresh);

    table_->setModel(runs_);
    // The selection model belongs to the model currently shown. The connection is therefore made
    // again whenever showRuns or showGroups swaps the model.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &JournalWindow::updateActions);
    // The header starts with the run model's own order.
    table_->sortByColumn(static_cast<int>(runs_->sortOrder().column),
        runs_->sortOrder().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    fitColumns();
    updateActions();
    table_->setFocus();
    // The total and the line names read the whole journal: they come once the first rows show.
    QTimer::singleShot(0, this, [this] {
        guarded([this] {
            refillLines();
            showTotal(filter());
        });
    });
    // The charts get the initial query now and read it only after control returns to the event
    // loop.
    charts_->setQuery(filter(), grouping(), runs_->sortOrder());
    // The period report lists the runs in the table's order.
    connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
        [this] { charts_->setQuery(filter(), grouping(), runs_->sortOrder()); });
}

JournalWindow::~JournalWindow() = default;

void JournalWindow::buildFilters(QHBoxLayout* row)
{
    // The dates start one month back and today, but stay disabled until their boxes are checked,
    // so the first filter has no date bounds.
    const QDate today = QDate::currentDate();
    fromUsed_ = new QCheckBox(QStringLiteral("&Od:"), this);
    fromUsed_->setObjectName(QStringLiteral("fromUsed"));
    fromUsed_->setAccessibleName(QStringLiteral("Filtruj od daty"));
    from_ = new QDateEdit(today.addMonths(-1), this);
    from_->setObjectName(QStringLiteral("from"));
    from_->setAccessibleName(QStringLiteral("Od daty"));
    toUsed_ = new QCheckBox(QStringLiteral("&Do:"), this);
    toUsed_->setObjectName(QStringLiteral("toUsed"));
    toUsed_->setAccessibleName(QStringLiteral("Filtruj do daty"));
    to_ = new QDateEdit(today, this);
    to_->setObjectName(QStringLiteral("to"));
    to_->setAccessibleName(QStringLiteral("Do daty"));
    for (QDateEdit* date : { from_, to_ }) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        date->setEnabled(false);
        // Date changes refresh at once rather than through the typing delay.
        onEvent(this, date, &QDateEdit::dateChanged, &JournalWindow::refresh);
    }
    // Each box enables its date edit directly. openGroup blocks these signals, so it enables the
    // edits itself.
    connect(fromUsed_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(toUsed_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    onEvent(this, fromUsed_, &QCheckBox::toggled, &JournalWindow::refresh);
    onEvent(this, toUsed_, &QCheckBox::toggled, &JournalWindow::refresh);

    line_ = editableFilter(QStringLiteral("lineFilter"));
    shift_ = editableFilter(QStringLiteral("shiftFilter"));
    // The shift list is an empty entry and I, II, III; the box stays editable.
    shift_->addItems({ QString(), QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III") });
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("zlecenie lub uwagi"));
    search_->setClearButtonEnabled(true);
    for (QComboBox* box : { line_, shift_ })
        connect(box, &QComboBox::currentTextChanged, this, [this] { searchDelay_->start(); });
    connect(search_, &QLineEdit::textChanged, this, [this] { searchDelay_->start(); });

    grouping_ = new QComboBox(this);
    grouping_->setObjectName(QStringLiteral("grouping"));
    using journal::Grouping;
    for (Grouping g :
        { Grouping::None, Grouping::Line, Grouping::Shift, Grouping::Day, Grouping::Week, Grouping::Month })
        grouping_->addItem(groupingName(g), QVariant::fromValue(static_cast<int>(g)));
    onEvent(this, grouping_, &QComboBox::currentIndexChanged, &JournalWindow::refresh);

    row->addWidget(fromUsed_);
    row->addWidget(from_);
    row->addWidget(toUsed_);
    row->addWidget(to_);
    row->addWidget(plainLabel(QStringLiteral("&Linia:"), line_));
    row->addWidget(line_);
    row->addWidget(plainLabel(QStringLiteral("&Zmiana:"), shift_));
    row->addWidget(shift_);
    row->addWidget(plainLabel(QStringLiteral("&Szukaj:"), search_));
    row->addWidget(search_, 1);
    row->addWidget(plainLabel(QStringLiteral("&Grupowanie:"), grouping_));
    row->addWidget(grouping_);
}

void JournalWindow::buildActions(QHBoxLayout* row)
{
    // Each action goes onto the table, which gives it a place in the context menu and makes its
    // shortcut work, and it gets a text button in the row.
    const auto add = [this, row](const QString& text, const QKeySequence& keys, Qt::ShortcutContext context,
                         void (JournalWindow::*handler)()) {
        auto* action = new QAction(text, this);
        action->setShortcut(keys);
        action->setShortcutContext(context);
        onEvent(this, action, &QAction::triggered, handler);
        table_->addAction(action);
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(button);
        return action;
    };
    open_
        = add(QStringLiteral("Otwórz w kalkulatorze"), QKeySequence(), Qt::WidgetShortcut, &JournalWindow::openCurrent);
    edit_ = add(
        QStringLiteral("Edytuj opis…"), QKeySequence(Qt::Key_F2), Qt::WidgetShortcut, &JournalWindow::editCurrent);
    remove_ = add(QStringLiteral("Usuń…"), QKeySequence(QKeySequence::Delete), Qt::WidgetShortcut,
        &JournalWindow::removeSelected);
    // Undo has a window-wide shortcut. Open, edit and remove act only while the table has focus,
    // because they are WidgetShortcut.
    undo_ = add(QStringLiteral("Cofnij usunięcie"), QKeySequence(Qt::CTRL | Qt::Key_Z), Qt::WindowShortcut,
        &JournalWindow::undoRemoval);
    addExchange(row);
    row->addStretch(1);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("Zamknij"));
    close->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    row->addWidget(close);
}

// Export of the filtered runs and the grouping shown, and import through a preview.
void JournalWindow::addExchange(QHBoxLayout* row)
{
    // The filter and grouping are read through lambdas, so each export takes the window's state at
    // that moment.
    exchange_ = new ExchangeActions(
        store_, this, [this] { return filter(); }, [this] { return grouping(); });
    // An import can bring new line names as well as rows, so both are read again.
    connect(exchange_, &ExchangeActions::imported, this, [this] {
        guarded([this] {
            refillLines();
            refresh();
        });
    });
    for (QAction* action : { exchange_->exportAction(), exchange_->importAction() }) {
        table_->addAction(action);
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(button);
    }
}

journal::Filter JournalWindow::filter() const
{
    journal::Filter f;
    // An unchecked box leaves its date bound unset.
    if (fromUsed_->isChecked())
        f.from = from_->date();
    if (toUsed_->isChecked())
        f.to = to_->date();
    f.line = line_->currentText();
    f.shift = shift_->currentText();
    f.text = search_->text();
    return f;
}

journal::Grouping JournalWindow::grouping() const
{
    // Reads back the Grouping stored as item data in buildFilters.
    return static_cast<journal::Grouping>(grouping_->currentData().toInt());
}

void JournalWindow::refresh()
{
    // Stops a pending delay, so a direct refresh is not followed by a second, identical one.
    searchDelay_->stop();
    const journal::Grouping g = grouping();
    if (g == journal::Grouping::None)
        showRuns();
    else
        showGroups(g);
    showTotal(filter());
    // The charts get the same filter and grouping that the table now shows.
    charts_->setQuery(filter(), g, runs_->sortOrder());
    fitColumns();
    updateActions();
}

// Columns as wide as the rows fetched so far; the first row current, so Enter and the
// buttons act at once.
void JournalWindow::fitColumns()
{
    QAbstractItemModel* model = table_->model();
    // An empty table has nothing to fit or select.
    if (model->rowCount() == 0)
        return;
    table_->resizeColumnsToContents();
    // An existing selection is kept; only an empty one gets the first row.
    if (!table_->selectionModel()->hasSelection())
        table_->selectionModel()->setCurrentIndex(
            model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void JournalWindow::showRuns()
{
    // The model is swapped back only when groups were shown. The header's sort indicator is then
    // set from the run model's order.
    if (table_->model() != runs_) {
        table_->setModel(runs_);
        connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &JournalWindow::updateActions);
        const journal::Sort s = runs_->sortOrder();
        table_->horizontalHeader()->setSortIndicator(
            static_cast<int>(s.column), s.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    runs_->setFilter(filter());
}

void JournalWindow::showGroups(journal::Grouping g)
{
    std::vector<journal::RollUp> rows;
    try {
        rows = store_.groups(filter(), g);
    } catch (const journal::Error& e) {
        // On failure the message is shown and the group table gets no rows.
        report(e.message());
    }
    groups_->setGroups(g, std::move(rows));
    if (table_->model() != groups_) {
        table_->setModel(groups_);
        connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &JournalWindow::updateActions);
        // Worst OEE first until the user sorts otherwise.
        table_->sortByColumn(RollUpTableModel::Oee, Qt::AscendingOrder);
    }
}

void JournalWindow::showTotal(const journal::Filter& f)
{
    journal::RollUp r;
    try {
        r = store_.total(f);
    } catch (const journal::Error& e) {
        // A failed total is shown in the total line itself rather than in a message box.
        total_->setText(QStringLiteral("Razem: niedostępne (%1)").arg(e.message()));
        return;
    }
    using C = RollUpTableModel::Column;
    QStringList parts;
    // The total lists these nine columns in this order, each under its header for no grouping.
    for (C c : { C::Runs, C::Oee, C::Availability, C::Utilisation, C::Quality, C::Ordered, C::Working, C::Produced,
             C::Rejects })
        parts << rollUpHeader(c, journal::Grouping::None) + QStringLiteral(": ") + rollUpText(r, c);
    total_->setText(QStringLiteral("Razem dla wybranych: ") + parts.join(QStringLiteral("; ")));
}

void JournalWindow::refillLines()
{
    QStringList lines;
    try {
        lines = store_.lines();
    } catch (const journal::Error& e) {
        report(e.message());
    }
    // The typed text survives the refill. Signals are blocked, so clearing and refilling the list
    // does not start the typing delay.
    const QString text = line_->currentText();
    const QSignalBlocker quiet(line_);
    line_->clear();
    // The list starts with an empty item, followed by the journal's lines. On a read error, only
    // the empty item remains.
    line_->addItem(QString());
    line_->addItems(lines);
    line_->setEditText(text);
}

void JournalWindow::updateActions()
{
    // Open works in both models. Edit and remove work only on runs, and undo whenever a removal is
    // kept.
    const bool runsShown = table_->model() == runs_;
    const bool any = table_->selectionModel() && table_->selectionModel()->hasSelection();
    const bool one = any && table_->currentIndex().isValid();
    open_->setEnabled(one);
    edit_->setEnabled(runsShown && one);
    remove_->setEnabled(runsShown && any);
    undo_->setEnabled(!lastRemoved_.empty());
}

std::vector<std::int64_t> JournalWindow::selectedIds() const
{
    // A row selection yields one index per column; the set keeps each row once, in ascending
    // order.
    std::set<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    std::vector<std::int64_t> ids;
    // The ids come from the run model, so callers must have runs shown, as removeSelected checks.
    for (int row : rows)
        ids.push_back(runs_->run(row).id);
    return ids;
}

void JournalWindow::report(const QString& message) const
{
    // The run model is also given this at construction for its own read errors.
    platform::ShowMessage(message);
}

void JournalWindow::openCurrent()
{
    const QModelIndex index = table_->currentIndex();
    if (!index.isValid())
        return;
    if (table_->model() == groups_) {
        openGroup(groups_->group(index.row()));
        return;
    }
    std::optional<journal::StoredRun> stored;
    try {
        stored = store_.load(runs_->run(index.row()).id);
    } catch (const journal::Error& e) {
        report(e.message());
        return;
    }
    // The run may have been removed since its row was read; the refresh drops it from the table.
    if (!stored) {
        report(QStringLiteral("Tego przebiegu nie ma już w dzienniku."));
        refresh();
        return;
    }
    Q_EMIT runOpened(*stored);
}

// A group opens as its runs: the filter narrowed to the group, without grouping.
void JournalWindow::openGroup(const journal::RollUp& group)
{
    using journal::Grouping;
    const auto narrow = [this](QDate first, QDate last) {
        // Signals are blocked so that setting four widgets does not refresh four times. Since the
        // toggled-to-enabled links are blocked too, the edits are enabled by hand.
        const QSignalBlocker a(fromUsed_), b(toUsed_), c(from_), d(to_);
        from_->setDate(first);
        to_->setDate(last);
        fromUsed_->setChecked(true);
        toUsed_->setChecked(true);
        from_->setEnabled(true);
        to_->setEnabled(true);
    };
    const QDate first = group.firstDate;
    switch (groups_->grouping()) {
    case Grouping::Line: {
        const QSignalBlocker quiet(line_);
        // A line or shift group narrows only that text filter; the dates stay as they were.
        line_->setEditText(group.group);
        break;
    }
    case Grouping::Shift: {
        const QSignalBlocker quiet(shift_);
        shift_->setEditText(group.group);
        break;
    }
    case Grouping::Day:
        narrow(first, first);
        break;
    case Grouping::Week: {
        // dayOfWeek is 1 for Monday, so a Thursday (4) goes back 3 days. The range then ends 6
        // days later, on Sunday.
        const QDate monday = first.addDays(1 - first.dayOfWeek());
        narrow(monday, monday.addDays(6));
        break;
    }
    case Grouping::Month: {
        const QDate start(first.year(), first.month(), 1);
        // The month ends the day before the next month's first, so it covers 28 to 31 days as the
        // month has them.
        narrow(start, start.addMonths(1).addDays(-1));
        break;
    }
    case Grouping::None:
        break;
    }
    // Index 0 is None. The blocker keeps the change quiet, so the one refresh below applies every
    // change at once.
    const QSignalBlocker quiet(grouping_);
    grouping_->setCurrentIndex(0);
    refresh();
}

void JournalWindow::editCurrent()
{
    const QModelIndex index = table_->currentIndex();
    if (table_->model() != runs_ || !index.isValid())
        return;
    const journal::StoredRun row = runs_->run(index.row());
    QStringList lines;
    try {
        lines = store_.lines();
    } catch (const journal::Error& e) {
        report(e.message());
        return;
    }
    // The dialog stores through the lambda, which updates the run by its id.
    DescriptionDialog dialog(
        QStringLiteral("Opis przebiegu"), lines, row.run.description,
        [this, id = row.id](const runs::Description& d) { store_.updateDescription(id, d); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    refillLines();
    refresh();
    // The rows may move after the refresh, so the edited run is found again by id and selected
    // when rowOf finds it.
    if (const std::optional<int> at = runs_->rowOf(row.id))
        table_->selectRow(*at);
}

void JournalWindow::removeSelected()
{
    if (table_->model() != runs_ || !table_->selectionModel())
        return;
    const std::vector<std::int64_t> ids = selectedIds();
    if (ids.empty())
        return;
    const QString question = ids.size() == 1
        ? QStringLiteral("Usunąć zaznaczony przebieg z dziennika?")
        : QStringLiteral("Usunąć zaznaczone przebiegi z dziennika (%1)?").arg(ids.size());
    // Nothing is removed unless the user confirms.
    if (!confirm_(this, question))
        return;
    try {
        // Only the latest removal is kept for undo; a new removal replaces the previous one.
        lastRemoved_ = store_.remove(ids);
    } catch (const journal::Error& e) {
        report(e.message());
        return;
    }
    refillLines();
    refresh();
}

void JournalWindow::undoRemoval()
{
    if (lastRemoved_.empty())
        return;
    try {
        store_.restore(lastRemoved_);
    } catch (const journal::Error& e) {
        report(e.message());
        return;
    }
    // Cleared only after a successful restore, so a failed undo can be tried again.
    lastRemoved_.clear();
    refillLines();
    refresh();
}

void JournalWindow::selectRunsOf(const journal::TrendPoint& point)
{
    std::optional<int> row;
    if (table_->model() == groups_) {
        using journal::Grouping;
        // For line or shift groupings, the point's own line or shift names the group; otherwise
        // its figures' group label does.
        const QString wanted = groups_->grouping() == Grouping::Line ? point.line
            : groups_->grouping() == Grouping::Shift                 ? point.shift
                                                                     : point.figures.group;
        for (int i = 0; i < groups_->rowCount() && !row; ++i)
            if (groups_->group(i).group == wanted)
                row = i;
    } else if (point.runId != 0) {
        // The run is among the filtered rows; pages come in until it is loaded.
        row = runs_->rowOf(point.runId);
        // Pages are fetched until the run is loaded or the model has no more to fetch. A run that
        // never appears leaves row empty, and nothing is selected.
        while (!row && runs_->canFetchMore({})) {
            runs_->fetchMore({});
            row = runs_->rowOf(point.runId);
        }
    }
    if (!row)
        return;
    const QModelIndex index = table_->model()->index(*row, 0);
    // Setting the current index also selects the row, so Enter and the buttons act on it at once.
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(index);
}

} // namespace journalui
