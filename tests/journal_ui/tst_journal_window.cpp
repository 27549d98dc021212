/*
 * Qt Test cases for the journal window and its dialogs, run against the in-memory FakeStore and
 * FakeBackend from the fixtures. TestJournalWindow resets the store and a message recorder in
 * init, fills the store inside each test, then opens a window through openWindow, which answers
 * every confirmation with yes and drains events so the first rows, total and line names are in
 * place. TestDialogs drives a JournalSession over a fake backend, with each modal dialog handled
 * by a callback registered through whenModal before the call that opens it. Reported errors land
 * in messages, so tests can compare their exact texts.
 */
#include "Fixtures.h"
#include "Modal.h"
#include "platform/Message.h"
#include "ui/journal/DescriptionDialog.h"
#include "ui/journal/JournalWindow.h"
#include "ui/journal/RollUpTableModel.h"
#include "ui/journal/RunTableModel.h"
#include "ui/journal/SettingsDialog.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

// Each slot starts from an empty store and message list, because init replaces both before every
// test.
class TestJournalWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensAtOnceAndFetchesAsItScrolls();
    void everyColumnSortsTheStore();
    void filtersNarrowTheRowsAndTheTotal();
    void groupsByLineWorstOeeFirst();
    void groupOpensAsItsRuns();
    void enterAndDoubleClickOpenARun();
    void deletesAfterConfirmationAndUndoes();
    void editsTheDescriptionOnly();
    void failingStoreIsReported();
    void hostileTextIsShownAsItStands();
    void screenReadersNameEveryControlAndReadTheTable();

private:
    // Every test opens its window through here, so all of them start with confirmations answered
    // yes and the first page already read.
    std::unique_ptr<journalui::JournalWindow> openWindow();

    // Held by value and handed to each window. Tests change it after opening (failing), and expect
    // the window to see the change.
    FakeStore store;
    QStringList messages;
    // Installed in init and released in cleanup, so each test's reports go only to its own
    // messages list.
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
};

void TestJournalWindow::init()
{
    // Assigning a fresh FakeStore drops the runs, counters and failing flag left by the previous
    // test.
    store = FakeStore();
    messages.clear();
    // Every reported text is appended, in order, so tests can check both count and wording.
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
}

void TestJournalWindow::cleanup()
{
    recorder.reset();
}

std::unique_ptr<journalui::JournalWindow> TestJournalWindow::openWindow()
{
    auto w = std::make_unique<journalui::JournalWindow>(store);
    // Yes by default so removals go through without a dialog; deletesAfterConfirmationAndUndoes
    // replaces this with its own answerer.
    w->setConfirmation([](QWidget*, const QString&) { return true; });
    w->show();
    // The total and the line names follow the first rows.
    QCoreApplication::processEvents();
    return w;
}

void TestJournalWindow::opensAtOnceAndFetchesAsItScrolls()
{
    // 1000 runs over 7 lines and 300 dates, so many runs share a date and page boundaries fall
    // inside runs of equal dates.
    for (int i = 0; i < 1000; ++i)
        store.save(
            sampleRun(QStringLiteral("L%1").arg(i % 7), QStringLiteral("I"), QDate(2026, 1, 1).addDays(i % 300)));
    const auto w = openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Only the first page or two for what the table shows, not the whole journal.
    QVERIFY(w->runs()->rowCount() <= 2 * journalui::RunTableModel::pageSize);
    // pageCalls counts page reads on the store, which shows that opening did not read all 1000
    // runs.
    QVERIFY(store.pageCalls <= 2);
    // Capped at 20 rounds so a model that keeps reporting more cannot hang the test; each scroll
    // to the bottom asks the view for more, and processEvents lets that fetch run.
    for (int i = 0; i < 20 && w->runs()->canFetchMore({}); ++i) {
        w->table()->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QCOMPARE(w->runs()->rowCount(), 1000);
    // Newest first by default, and no run twice across the page boundaries.
    std::set<std::int64_t> ids;
    // Collecting ids into a set reaches 1000 only if no run was fetched twice where pages meet.
    for (int r = 0; r < 1000; ++r)
        ids.insert(w->runs()->run(r).id);
    QCOMPARE(ids.size(), size_t { 1000 });
    QVERIFY(w->runs()->run(0).run.description.date >= w->runs()->run(999).run.description.date);
}

void TestJournalWindow::everyColumnSortsTheStore()
{
    // Saved second, this run gets id 2, and the OEE checks below expect it to sort first
    // ascending.
    store.save(sampleRun(QStringLiteral("B"), QStringLiteral("II"), QDate(2026, 3, 2), {}, {}, 100));
    store.save(sampleRun(QStringLiteral("A"), QStringLiteral("I"), QDate(2026, 3, 1), {}, {}, 4000));
    const auto w = openWindow();
    QHeaderView* header = w->table()->horizontalHeader();
    for (int c = 0; c < w->runs()->columnCount(); ++c) {
        // Clicks 5 pixels inside the left edge of section c; each click must make c the sort
        // column while keeping both rows.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(c) + 5, 5));
        QCOMPARE(static_cast<int>(w->runs()->sortOrder().column), c);
        QCOMPARE(w->runs()->rowCount(), 2);
    }
    // OEE ascending and descending put the two runs in opposite orders.
    w->table()->sortByColumn(static_cast<int>(journal::SortColumn::Oee), Qt::AscendingOrder);
    const std::int64_t worst = w->runs()->run(0).id;
    QCOMPARE(worst, std::int64_t { 2 });
    w->table()->sortByColumn(static_cast<int>(journal::SortColumn::Oee), Qt::DescendingOrder);
    // With two rows, the run first in ascending order must be last (row 1) in descending order.
    QCOMPARE(w->runs()->run(1).id, worst);
}

void TestJournalWindow::filtersNarrowTheRowsAndTheTotal()
{
    // The search further down matches this run by its order "Z-100", and run two by its note "smar
    // z-100", so the match ignores case.
    store.save(sampleRun(QStringLiteral("L1"), QStringLiteral("I"), QDate(2026, 3, 1), QStringLiteral("Z-100")));
    store.save(
        sampleRun(QStringLiteral("L2"), QStringLiteral("II"), QDate(2026, 3, 2), {}, QStringLiteral("smar z-100")));
    store.save(sampleRun(QStringLiteral("L2"), QStringLiteral("I"), QDate(2026, 3, 9)));
    const auto w = openWindow();
    QVERIFY(w->totalLabel()->text().contains(QStringLiteral("Przebiegi: 3")));

    w->lineField()->setEditText(QStringLiteral("L2"));
    w->refresh();
    QCOMPARE(w->runs()->rowCount(), 2);
    QVERIFY(w->totalLabel()->text().contains(QStringLiteral("Przebiegi: 2")));

    w->shiftField()->setEditText(QStringLiteral("I"));
    w->refresh();
    QCOMPARE(w->runs()->rowCount(), 1);

    // Clearing the combo texts without refresh leaves the next read to the search timer.
    w->lineField()->setEditText({});
    w->shiftField()->setEditText({});
    QTest::keyClicks(w->searchField(), QStringLiteral("Z-100"));
    // The text filter waits for the typing to pause, then reads the journal once.
    QTRY_COMPARE(w->runs()->rowCount(), 2);

    w->searchField()->clear();
    // The date is set before the checkbox, so checking toUsed alone reloads with an upper bound of
    // 2 March: runs on 1 and 2 March stay, the one on 9 March goes.
    w->toField()->setDate(QDate(2026, 3, 2));
    w->toUsed()->setChecked(true);
    QCOMPARE(w->filter().to, QDate(2026, 3, 2));
    QCOMPARE(w->runs()->rowCount(), 2);
    QVERIFY(w->totalLabel()->text().contains(QStringLiteral("Przebiegi: 2")));
}

void TestJournalWindow::groupsByLineWorstOeeFirst()
{
    // Line "Słaba" has two runs and "Dobra" one; the checks expect "Słaba" first with a count of
    // 2.
    store.save(sampleRun(QStringLiteral("Dobra"), QStringLiteral("I"), QDate(2026, 3, 1), {}, {}, 10));
    store.save(sampleRun(QStringLiteral("Słaba"), QStringLiteral("I"), QDate(2026, 3, 1), {}, {}, 5000));
    store.save(sampleRun(QStringLiteral("Słaba"), QStringLiteral("II"), QDate(2026, 3, 2), {}, {}, 4000));
    const auto w = openWindow();
    w->groupingField()->setCurrentText(QStringLiteral("Linia"));
    // Grouping swaps the table's model from runs() to groups().
    QCOMPARE(w->table()->model(), w->groups());
    QCOMPARE(w->groups()->rowCount(), 2);
    QCOMPARE(w->groups()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Linia"));
    QCOMPARE(w->groups()->data(w->groups()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Słaba"));
    QCOMPARE(w->groups()->data(w->groups()->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("2"));
    // The stored oeeText and the Oee column's display text must agree.
    QCOMPARE(w->groups()->group(0).oeeText,
        w->groups()->data(w->groups()->index(0, journalui::RollUpTableModel::Oee), Qt::DisplayRole).toString());
    // Editing and deleting are for runs, not groups.
    w->table()->selectRow(0);
    QVERIFY(!w->editAction()->isEnabled());
    QVERIFY(!w->removeAction()->isEnabled());
}

void TestJournalWindow::groupOpensAsItsRuns()
{
    // By week, 4 and 5 March fall in the week of 2 March and 10 March in the next, so there are 2
    // groups.
    store.save(sampleRun(QStringLiteral("A"), QStringLiteral("I"), QDate(2026, 3, 4)));
    store.save(sampleRun(QStringLiteral("A"), QStringLiteral("I"), QDate(2026, 3, 10)));
    store.save(sampleRun(QStringLiteral("B"), QStringLiteral("I"), QDate(2026, 3, 5)));
    const auto w = openWindow();
    w->groupingField()->setCurrentText(QStringLiteral("Tydzień"));
    QCOMPARE(w->groups()->rowCount(), 2);
    // Ascending by group puts the week of 2 March in row 0.
    w->table()->sortByColumn(journalui::RollUpTableModel::Group, Qt::AscendingOrder);
    w->table()->setCurrentIndex(w->groups()->index(0, 0));
    w->openCurrent();
    // The week of 2026-03-04: Monday 2 to Sunday 8 March.
    QCOMPARE(w->table()->model(), w->runs());
    QCOMPARE(w->filter().from, QDate(2026, 3, 2));
    QCOMPARE(w->filter().to, QDate(2026, 3, 8));
    // Opening the group filters runs to its week, which holds the runs of 4 and 5 March.
    QCOMPARE(w->runs()->rowCount(), 2);
}

void TestJournalWindow::enterAndDoubleClickOpenARun()
{
    const std::int64_t id = store.save(sampleRun(QStringLiteral("A"), QStringLiteral("I"), QDate(2026, 3, 4)));
    const auto w = openWindow();
    // Counts runOpened emissions and keeps their arguments as QVariants.
    QSignalSpy opened(w.get(), &journalui::JournalWindow::runOpened);
    // Key clicks only reach the table once the window is active and the table has focus.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->table()->setFocus();
    w->table()->setCurrentIndex(w->runs()->index(0, 0));
    // Return on the current row must open it once.
    QTest::keyClick(w->table(), Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    const QRect cell = w->table()->visualRect(w->runs()->index(0, 2));
    // A double click as the window system delivers it: a click, then the second press.
    QTest::mouseClick(w->table()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->table()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(opened.size(), 2);
    // value<journal::StoredRun>() reads the run carried by the second emission, the one from the
    // double click.
    const auto run = opened.at(1).at(0).value<journal::StoredRun>();
    QCOMPARE(run.id, id);
    // The inputs match the stored run, so the signal carries the whole run, not only its row.
    QCOMPARE(run.run.inputs, store.runs.at(id).inputs);
}

void TestJournalWindow::deletesAfterConfirmationAndUndoes()
{
    for (int i = 0; i < 3; ++i)
        store.save(sampleRun(QStringLiteral("L%1").arg(i), QStringLiteral("I"), QDate(2026, 3, 1 + i)));
    const auto w = openWindow();
    QStringList asked;
    bool answer = false;
    // Replaces the yes-answerer: records each question and returns answer, captured by reference
    // so later changes to answer apply to the next question.
    w->setConfirmation([&](QWidget*, const QString& q) {
        asked << q;
        return answer;
    });
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->table()->setFocus();
    w->table()->selectRow(0);
    // Row 0 is the newest, i = 2 on 3 March with line L2; a copy is kept to compare after undo.
    const std::int64_t first = w->runs()->run(0).id;
    const runs::Run kept = store.runs.at(first);

    // With answer false, one question is asked, nothing is removed, and there is nothing to undo.
    QTest::keyClick(w->table(), Qt::Key_Delete);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(store.runs.size(), size_t { 3 });
    QVERIFY(!w->undoAction()->isEnabled());

    answer = true;
    QTest::keyClick(w->table(), Qt::Key_Delete);
    QCOMPARE(store.runs.size(), size_t { 2 });
    QCOMPARE(w->runs()->rowCount(), 2);
    // L2 had only the removed run, so it must disappear from the line choices.
    QCOMPARE(w->lineField()->findText(QStringLiteral("L2")), -1);

    // Ctrl+Z is sent to the window, not the table, so undo works from anywhere in it.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(store.runs.size(), size_t { 3 });
    // The run comes back under the same id with its inputs and description.
    QCOMPARE(store.runs.at(first).inputs, kept.inputs);
    QCOMPARE(store.runs.at(first).description, kept.description);
    QCOMPARE(w->runs()->rowCount(), 3);
    // Undo restores one removal only, so it is disabled again afterwards.
    QVERIFY(!w->undoAction()->isEnabled());

    // Several selected runs go with one question, and come back with one undo.
    w->table()->selectAll();
    w->removeSelected();
    QVERIFY(store.runs.empty());
    // One question for all three, with the count "(3)" in its text.
    QVERIFY(asked.last().contains(QStringLiteral("(3)")));
    w->undoRemoval();
    QCOMPARE(store.runs.size(), size_t { 3 });
}

void TestJournalWindow::editsTheDescriptionOnly()
{
    const std::int64_t id = store.save(sampleRun(QStringLiteral("A"), QStringLiteral("I"), QDate(2026, 3, 4)));
    const runs::Run before = store.runs.at(id);
    const auto w = openWindow();
    w->table()->selectRow(0);
    // Registered before editCurrent, which opens the dialog; it changes only the order and the
    // line, then accepts.
    whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<journalui::DescriptionDialog*>(modal);
        QVERIFY(dialog);
        dialog->orderField()->setText(QStringLiteral("ZP/7"));
        dialog->lineField()->setEditText(QStringLiteral("B"));
        dialog->accept();
    });
    w->editCurrent();
    const runs::Run after = store.runs.at(id);
    QCOMPARE(after.description.order, QStringLiteral("ZP/7"));
    QCOMPARE(after.description.line, QStringLiteral("B"));
    // Date, inputs and results stay as saved; only the description fields edited in the dialog
    // change.
    QCOMPARE(after.description.date, before.description.date);
    QCOMPARE(after.inputs, before.inputs);
    QCOMPARE(after.results, before.results);
    // Column 3 shows the order, and it updates without a manual refresh.
    QCOMPARE(w->runs()->data(w->runs()->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("ZP/7"));
}

void TestJournalWindow::failingStoreIsReported()
{
    store.save(sampleRun(QStringLiteral("A"), QStringLiteral("I"), QDate(2026, 3, 4)));
    const auto w = openWindow();
    // Failing is switched on only after opening, so the first read works and the grouping switch
    // is the read that fails.
    store.failing = true;
    w->groupingField()->setCurrentText(QStringLiteral("Linia"));
    QVERIFY(!messages.isEmpty());
    QVERIFY(messages.first().contains(QStringLiteral("serwer nie odpowiada")));
    // The total label reports the failure instead of keeping a stale count.
    QVERIFY(w->totalLabel()->text().contains(QStringLiteral("niedostępne")));
    store.failing = false;
    // Going back to index 0 after the store recovers reads again, and the runs model holds the one
    // run.
    w->groupingField()->setCurrentIndex(0);
    QCOMPARE(w->runs()->rowCount(), 1);
}

void TestJournalWindow::hostileTextIsShownAsItStands()
{
    // Markup, quoted SQL-like text, 10000 characters and control characters are saved as line,
    // shift, order and note.
    const QString markup = QStringLiteral("<b>x</b><img src=\"file:///etc/passwd\">&amp;");
    const QString sql = QStringLiteral("'; DROP TABLE RUNS; --");
    const QString longText(10000, u'ż');
    const QString control = QStringLiteral("a\tb\u0001c");
    store.save(sampleRun(markup, sql, QDate(2026, 3, 4), longText, control));
    const auto w = openWindow();
    // Display text of row 0 in the given column; SortColumn values double as column indexes.
    const auto text = [&](journal::SortColumn c) {
        return w->runs()->data(w->runs()->index(0, static_cast<int>(c)), Qt::DisplayRole).toString();
    };
    QCOMPARE(text(journal::SortColumn::Line), markup);
    QCOMPARE(text(journal::SortColumn::Shift), sql);
    QCOMPARE(text(journal::SortColumn::Order), longText);

    // The description dialog hands every character on as it stands.
    runs::Description got;
    // The only run saved has id 1. Accepting without changes must hand every field back unchanged
    // through the callback.
    journalui::DescriptionDialog dialog(QStringLiteral("Zapisz w dzienniku"), { markup }, store.runs.at(1).description,
        [&](const runs::Description& d) { got = d; });
    dialog.accept();
    QCOMPARE(got.line, markup);
    QCOMPARE(got.shift, sql);
    QCOMPARE(got.order, longText);
    QCOMPARE(got.note, control);
    // Every line of the window's own text is plain.
    for (const QLabel* label : w->findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

namespace {

// The focusable controls of a window that a screen reader would announce without a name.
QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Skips widgets that take no focus, are hidden inside window, or pass focus to a proxy.
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window) || w->focusProxy())
            continue;
        // The editor inside an editable list is named through its list.
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        // A widget with no accessible interface, or with a blank name, counts as unnamed.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    }
    // Entries name the class and object, so a failing comparison points at the widget.
    return unnamed;
}

} // namespace

void TestJournalWindow::screenReadersNameEveryControlAndReadTheTable()
{
    store.save(sampleRun(QStringLiteral("Prasa"), QStringLiteral("II"), QDate(2026, 3, 4), QStringLiteral("ZP-9")));
    const auto w = openWindow();
    // Comparing with an empty list makes a failure print the unnamed widgets.
    QCOMPARE(unnamedControls(w.get()), QStringList());
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w->table());
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Przebiegi"));
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 1);
    // Column 2 is the line and column 3 the order, matching what the run was saved with.
    QCOMPARE(cells->columnDescription(2), QStringLiteral("Linia"));
    QCOMPARE(cells->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("Prasa"));
    QCOMPARE(cells->cellAt(0, 3)->text(QAccessible::Name), QStringLiteral("ZP-9"));

    journalui::DescriptionDialog description(
        QStringLiteral("Zapisz w dzienniku"), {}, {}, [](const runs::Description&) {});
    description.show();
    QCOMPARE(unnamedControls(&description), QStringList());
    journalui::SettingsDialog settings({}, false, [](const journal::Connection&) {});
    settings.show();
    // Choosing the server shows the server fields, so their names are checked too; hidden widgets
    // are skipped.
    settings.serverChoice()->setChecked(true);
    QCOMPARE(unnamedControls(&settings), QStringList());
}

// Each test gets a fresh FakeBackend, a shown parent window and a session over both; cleanup
// destroys the session before its window.
class TestDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveDialogProposesTheLastLineWithFocus();
    void escapeSavesNothing();
    void failedSaveKeepsTheText();
    void emptyLineIsRefused();
    void settingsAreTestedBeforeKept();
    void serverPasswordIsAskedOncePerSession();
    void unavailableJournalIsReported();

private:
    FakeBackend fake;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<journalui::JournalSession> session;
    QStringList messages;
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
};

void TestDialogs::init()
{
    fake = FakeBackend();
    messages.clear();
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
    window = std::make_unique<QWidget>();
    window->show();
    session = std::make_unique<journalui::JournalSession>(window.get(), fake.backend());
}

void TestDialogs::cleanup()
{
    session.reset();
    window.reset();
    recorder.reset();
}

void TestDialogs::saveDialogProposesTheLastLineWithFocus()
{
    // "Prasa 1" is saved last, and the dialog is expected to propose it.
    fake.store->save(sampleRun(QStringLiteral("Prasa 2"), QStringLiteral("I"), QDate(2026, 3, 4)));
    fake.store->save(sampleRun(QStringLiteral("Prasa 1"), QStringLiteral("I"), QDate(2026, 3, 4)));
    const runs::Run sample = sampleRun({}, {}, {});
    bool checked = false;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<journalui::DescriptionDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Zapisz w dzienniku"));
        QVERIFY(dialog->lineField()->hasFocus());
        QCOMPARE(dialog->lineField()->currentText(), QStringLiteral("Prasa 1"));
        QCOMPARE(dialog->lineField()->count(), 2);
        QCOMPARE(dialog->shiftField()->count(), 3);
        // End, then "A", appends to the proposed text, giving "Prasa 1A".
        QTest::keyClick(dialog->lineField()->lineEdit(), Qt::Key_End);
        QTest::keyClicks(dialog->lineField()->lineEdit(), QStringLiteral("A"));
        QTest::keyClicks(dialog->orderField(), QStringLiteral("ZP-1"));
        checked = true;
        // Return in the order field accepts the dialog.
        QTest::keyClick(dialog->orderField(), Qt::Key_Return);
    });
    session->saveRun(sample.inputs);
    // checked proves the modal handler actually ran.
    QVERIFY(checked);
    QCOMPARE(fake.store->runs.size(), size_t { 3 });
    // The last entry by id is the run just saved.
    const runs::Run& saved = fake.store->runs.rbegin()->second;
    QCOMPARE(saved.description.line, QStringLiteral("Prasa 1A"));
    QCOMPARE(saved.description.order, QStringLiteral("ZP-1"));
    QCOMPARE(saved.inputs, sample.inputs);
    QCOMPARE(saved.results, sample.results);
}

void TestDialogs::escapeSavesNothing()
{
    // Escape goes to whichever widget has focus in the dialog, cancelling it.
    whenModal([](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    session->saveRun(sampleRun({}, {}, {}).inputs);
    QVERIFY(fake.store->runs.empty());
    // Cancelling saves nothing and reports nothing.
    QVERIFY(messages.isEmpty());
}

void TestDialogs::failedSaveKeepsTheText()
{
    QString keptLine;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<journalui::DescriptionDialog*>(modal);
        dialog->lineField()->setEditText(QStringLiteral("Linia 3"));
        dialog->noteField()->setText(QStringLiteral("uwaga"));
        // Failing is set inside the dialog, so only the first accept fails and the dialog must
        // stay open with the typed text.
        fake.store->failing = true;
        dialog->accept();
        // Still open, with what the user typed; the second try goes through.
        QVERIFY(dialog->isVisible());
        keptLine = dialog->lineField()->currentText();
        QCOMPARE(dialog->noteField()->text(), QStringLiteral("uwaga"));
        fake.store->failing = false;
        dialog->accept();
    });
    session->saveRun(sampleRun({}, {}, {}).inputs);
    QCOMPARE(keptLine, QStringLiteral("Linia 3"));
    // Exactly one report, from the failed try; the second accept stores one run.
    QCOMPARE(messages, QStringList { QStringLiteral("serwer nie odpowiada") });
    QCOMPARE(fake.store->runs.size(), size_t { 1 });
}

void TestDialogs::emptyLineIsRefused()
{
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<journalui::DescriptionDialog*>(modal);
        // A line of blanks is refused: the dialog stays open with a message, and reject closes it.
        dialog->lineField()->setEditText(QStringLiteral("   "));
        dialog->accept();
        QVERIFY(dialog->isVisible());
        dialog->reject();
    });
    session->saveRun(sampleRun({}, {}, {}).inputs);
    QCOMPARE(messages, QStringList { QStringLiteral("Podaj linię lub maszynę.") });
    QVERIFY(fake.store->runs.empty());
}

void TestDialogs::settingsAreTestedBeforeKept()
{
    // The connection test fails with this text until it is cleared, so the first accept must keep
    // the dialog open.
    fake.testFails = QStringLiteral("odmowa dostępu");
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<journalui::SettingsDialog*>(modal);
        QVERIFY(dialog);
        dialog->serverChoice()->setChecked(true);
        dialog->hostField()->setText(QStringLiteral("srv"));
        dialog->portField()->setValue(3051);
        dialog->databaseField()->setText(QStringLiteral("dziennik"));
        dialog->userField()->setText(QStringLiteral("OPERATOR"));
        dialog->passwordField()->setText(QStringLiteral("tajne"));
        dialog->accept();
        QVERIFY(dialog->isVisible());
        fake.testFails.clear();
        dialog->accept();
    });
    session->showSettings();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QStringLiteral("odmowa dostępu")));
    // Only the settings that passed the test are saved, once.
    QCOMPARE(fake.saved.size(), size_t { 1 });
    const journal::Settings kept = fake.saved.front();
    QCOMPARE(kept.connection.host, QStringLiteral("srv"));
    QCOMPARE(kept.connection.port, 3051);
    QCOMPARE(kept.connection.user, QStringLiteral("OPERATOR"));
    // Not asked to keep it: the password is not written, but serves this session.
    QVERIFY(!kept.passwordKept);
    QVERIFY(kept.connection.password.isEmpty());
    QVERIFY(session->store());
    // The session opened the store with the typed password.
    QCOMPARE(fake.opened.back().password, QStringLiteral("tajne"));
}

void TestDialogs::serverPasswordIsAskedOncePerSession()
{
    fake.settings.connection.host = QStringLiteral("srv");
    fake.settings.connection.database = QStringLiteral("dziennik");
    // A new session replaces the one from init after the host and database are set.
    session = std::make_unique<journalui::JournalSession>(window.get(), fake.backend());
    int asked = 0;
    // Counts the questions and always supplies the same password.
    session->setPasswordPrompt([&](QWidget*, const QString&) {
        ++asked;
        return std::optional<QString>(QStringLiteral("haslo"));
    });
    QVERIFY(session->showJournal());
    session->journalWindow()->close();
    // Flushes pending deferred deletions, so a window deleted on close is gone before the second
    // showJournal.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(session->showJournal());
    // One question and one open across both showJournal calls.
    QCOMPARE(asked, 1);
    QCOMPARE(fake.opened.size(), size_t { 1 });
    QCOMPARE(fake.opened.front().password, QStringLiteral("haslo"));
}

void TestDialogs::unavailableJournalIsReported()
{
    fake.openFails = QStringLiteral("plik nie jest dziennikiem");
    QVERIFY(!session->showJournal());
    // saveRun tries the journal too, and reports a second time.
    session->saveRun(sampleRun({}, {}, {}).inputs);
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.first(), QStringLiteral("Dziennik jest niedostępny: plik nie jest dziennikiem"));
    // Tried again on the next use, and works once the file is right.
    fake.openFails.clear();
    QVERIFY(session->showJournal());
}

#include "tst_journal_window.moc"

// Function-local statics, built on the first call and kept until the program ends.
QObject* journalWindowTests()
{
    static TestJournalWindow t;
    return &t;
}
QObject* dialogTests()
{
    static TestDialogs t;
    return &t;
}
