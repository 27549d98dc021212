/*
 * Tests the main calculator window's link to the run journal. TestMainWindowJournal works against
 * a FakeBackend installed through useFake(). TestRealJournal runs the same windows over a real
 * journal prepared once per class by JournalFixture. Runs are typed into the fields with
 * typeRandomRun, saved with Ctrl+D through the description dialog, opened again, and compared
 * field by field with what was stored. Each test collects the program's messages in `messages` and
 * expects them empty unless the case is about a failure.
 */
#include "Fixtures.h"
#include "Modal.h"
#include "journal/JournalFixture.h"
#include "journal/Settings.h"
#include "platform/Message.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "ui/ReportActions.h"
#include "ui/Unit1.h"
#include "ui/journal/DescriptionDialog.h"
#include "ui/journal/JournalWindow.h"
#include "ui/journal/RollUpTableModel.h"
#include "ui/journal/RunTableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTableView>
#include <QTest>

namespace {

// Writes a random run into the window's fields as a user could type it (mostly within the
// fields' ranges, now and then beyond them or with stray zeros) and recalculates once.
void typeRandomRun(TForm1& form, QRandomGenerator& random)
{
    // Every child widget's signals are blocked, so setting the fields does not recalculate after
    // each one.
    std::vector<QSignalBlocker> quiet;
    for (QWidget* w : form.findChildren<QWidget*>())
        quiet.emplace_back(w);
    // Minutes are drawn from 0 to 1499.
    const auto minutes = [&] { return static_cast<std::int64_t>(random.bounded(0, 1500)); };
    const auto text = [&](std::int64_t v) {
        // One time in ten the text is far past the range, and one time in ten it gets leading
        // zeros. Otherwise it is the plain number.
        switch (random.bounded(10)) {
        case 0:
            return QString::number(v + 9999999); // beyond the range, kept as typed
        case 1:
            return QStringLiteral("00") + QString::number(v);
        default:
            return QString::number(v);
        }
    };
    const std::int64_t ordered = random.bounded(1, 2000);
    for (platform::TSpinEdit* s :
        { form.SpinEdit2, form.SpinEdit3, form.SpinEdit5, form.SpinEdit6, form.SpinEdit7, form.SpinEdit9 })
        s->setText(text(minutes()));
    form.SpinEdit1->setText(text(ordered));
    const std::int64_t quantity = random.bounded(0, 200000);
    form.SpinEdit4->setText(text(quantity));
    // The upper bound is exclusive, so this value can exceed `quantity` by up to 9.
    form.SpinEdit8->setText(text(random.bounded(0, static_cast<int>(quantity) + 10)));
    form.SpinEdit10->setText(QString::number(random.bounded(0, 50)));
    form.SpinEdit11->setText(QString::number(random.bounded(1, 100)));
    form.HTMLComboBox1->setItemIndex(random.bounded(3));
    form.CheckBox1->setChecked(random.bounded(2) == 1);
    // Any text the cycle field can hold: two decimals, more as typed, either separator.
    const double cycle = random.bounded(10, 100000000) / 100.0 + (random.bounded(4) == 0 ? 0.004 : 0.0);
    QString cycleText = QString::number(cycle, 'f', random.bounded(4) == 0 ? 3 : 2);
    if (random.bounded(2) == 0)
        cycleText.replace(u'.', u',');
    form.AdvSpinEdit1->setText(cycleText);
    // The blockers are released here, before the single recalculation, so Przelicz runs with
    // signals live.
    quiet.clear();
    form.Przelicz();
}

} // namespace

class TestMainWindowJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nothingOfTheJournalAtStart();
    void incompleteRunIsNotSaved();
    void ctrlDSavesTheWindowsRun();
    void openedRunShowsTheStoredResults();
    void runOpensFromTheJournalWindow();
    void calculatorWorksOnWithoutTheJournal();

private:
    FakeBackend* useFake();

    // Owns the fake that useFake() installs. It is null in tests that never call useFake().
    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<TForm1> form;
    QStringList messages;
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
};

void TestMainWindowJournal::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

void TestMainWindowJournal::init()
{
    messages.clear();
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // A new window starts with a complete run.
    QVERIFY(form->lastRun());
}

void TestMainWindowJournal::cleanup()
{
    // The form goes before the fake whose backend its journal session holds.
    form.reset();
    fake.reset();
    recorder.reset();
}

FakeBackend* TestMainWindowJournal::useFake()
{
    fake = std::make_unique<FakeBackend>();
    // The form's journal session is replaced with one over the fake's backend. The returned
    // pointer stays owned by `fake`.
    form->setJournal(std::make_unique<journalui::JournalSession>(form.get(), fake->backend()));
    return fake.get();
}

void TestMainWindowJournal::nothingOfTheJournalAtStart()
{
    // Neither building the window nor listing the menu entries creates the journal.
    QVERIFY(!form->journalCreated());
    const QList<QAction*> entries = form->reportActions().menu()->actions();
    // Looks up a menu action by its exact text and returns null when none matches.
    const auto entry = [&](const QString& text) -> QAction* {
        for (QAction* a : entries)
            if (a->text() == text)
                return a;
        return nullptr;
    };
    QCOMPARE(entry(QStringLiteral("Zapisz w dzienniku…")), form->Zapiszwdzienniku1);
    QCOMPARE(form->Zapiszwdzienniku1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(entry(QStringLiteral("Dziennik przebiegów…")), form->Dziennikprzebiegow1);
    QCOMPARE(form->Dziennikprzebiegow1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    QCOMPARE(entry(QStringLiteral("Ustawienia dziennika…")), form->Ustawieniadziennika1);
    // Recalculating and reporting create nothing of it either.
    form->SpinEdit2->setText(QStringLiteral("40"));
    QVERIFY(!form->journalCreated());
}

void TestMainWindowJournal::incompleteRunIsNotSaved()
{
    useFake();
    // Clearing SpinEdit3's own line edit leaves the inputs incomplete, so lastRun() has no value.
    form->SpinEdit3->findChild<QLineEdit*>()->clear();
    QVERIFY(!form->lastRun());
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    // Ctrl+D gives only the incomplete-run message. No journal is opened and nothing is saved.
    QCOMPARE(messages, QStringList { ReportActions::incompleteMessage() });
    QVERIFY(fake->opened.empty());
    QVERIFY(fake->store->runs.empty());
}

void TestMainWindowJournal::ctrlDSavesTheWindowsRun()
{
    useFake();
    form->SpinEdit8->setText(QStringLiteral("321"));
    // The inputs shown at the moment of saving, which are compared below with what the store
    // received.
    const recalculation::Inputs shown = *form->lastRun();
    // Set up before Ctrl+D opens the description dialog. It types the line name and confirms with
    // Return.
    whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<journalui::DescriptionDialog*>(modal);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->lineField()->lineEdit(), QStringLiteral("Wtryskarka 4"));
        QTest::keyClick(dialog->lineField()->lineEdit(), Qt::Key_Return);
    });
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(fake->store->runs.size(), size_t { 1 });
    const runs::Run& saved = fake->store->runs.begin()->second;
    QCOMPARE(saved.description.line, QStringLiteral("Wtryskarka 4"));
    QCOMPARE(saved.inputs, shown);
    QCOMPARE(saved.results, runs::compute(shown));
    // The stored OEE equals the gauge's value as a float.
    QCOMPARE(saved.results.oeePercent, static_cast<float>(form->AdvSmoothGauge1->value()));
    QVERIFY(messages.isEmpty());
}

// Runs typed at random, kept, the window changed, and each run opened again: the window
// holds the same inputs and shows the same results, bit for bit.
void TestMainWindowJournal::openedRunShowsTheStoredResults()
{
    // A fixed seed makes the same 3000 runs each time.
    QRandomGenerator random(20261213);
    constexpr int total = 3000;
    std::vector<journal::StoredRun> stored;
    for (int i = 0; i < total; ++i) {
        typeRandomRun(*form, random);
        QVERIFY(form->lastRun());
        // Stored ids run from 1 to total, and each run gets an empty description.
        stored.push_back({ i + 1, { {}, *form->lastRun(), runs::compute(*form->lastRun()) } });
    }
    // Each run opens over the one before it.
    for (const journal::StoredRun& s : stored) {
        // showRun fills the fields with the stored inputs. Recomputing must then reproduce the
        // stored results exactly.
        form->showRun(s);
        QVERIFY(form->lastRun());
        QCOMPARE(*form->lastRun(), s.run.inputs);
        const runs::Results now = runs::compute(*form->lastRun());
        QCOMPARE(now, s.run.results);
        QCOMPARE(form->AdvSmoothGauge1->value(), static_cast<double>(s.run.results.oeePercent));
        // The labels must contain the stored text results.
        QVERIFY(form->HTMLabel2->htmlText().contains(s.run.results.mttr));
        QVERIFY(form->HTMLabel4->htmlText().contains(s.run.results.reserve));
        // The window breaks its consistency line with CR LF; a run keeps plain line feeds.
        QCOMPARE(QString(form->Label12->text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
            s.run.results.consistency);
    }
    QVERIFY(messages.isEmpty());
}

void TestMainWindowJournal::runOpensFromTheJournalWindow()
{
    FakeBackend* f = useFake();
    runs::Run r = sampleRun(QStringLiteral("A"), QStringLiteral("I"), QDate(2026, 3, 4));
    r.inputs.orderedMinutes = 600;
    // The cycle is stored both as text and as seconds, and the field shows the text exactly as
    // stored.
    r.inputs.cycleText = QStringLiteral("3,25");
    r.inputs.cycleSeconds = 3.25;
    r.results = runs::compute(r.inputs);
    f->store->save(r);
    // Ctrl+J opens the journal window over the fake store.
    QTest::keyClick(form.get(), Qt::Key_J, Qt::ControlModifier);
    journalui::JournalWindow* w = form->journal().journalWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dziennik przebiegów"));
    w->table()->setCurrentIndex(w->runs()->index(0, 0));
    // Opening the first row copies that run's inputs into the main window.
    w->openCurrent();
    QCOMPARE(*form->lastRun(), r.inputs);
    QCOMPARE(form->SpinEdit1->text(), QStringLiteral("600"));
    QCOMPARE(form->AdvSpinEdit1->text(), QStringLiteral("3,25"));
    QVERIFY(messages.isEmpty());
}

void TestMainWindowJournal::calculatorWorksOnWithoutTheJournal()
{
    FakeBackend* f = useFake();
    // The next open attempt is made to fail with this text.
    f->openFails = QStringLiteral("plik „dziennik.fdb” nie jest bazą dziennika");
    QTest::keyClick(form.get(), Qt::Key_J, Qt::ControlModifier);
    // The failure produces exactly one message that includes the open error. The calculator then
    // still recalculates.
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(f->openFails));
    form->SpinEdit8->setText(QStringLiteral("10"));
    QCOMPARE(form->lastRun()->rejects, 10);
}

// The same windows over the real store: an embedded journal in a temporary folder (or
// the test server that OEE_TEST_FB_SERVER names).
class TestRealJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void saveFilterGroupOpenDeleteUndo();
    void runsOpenFromTheDatabaseBitForBit();
    void damagedFileIsReportedAndLeftAlone();

private:
    void useJournal(const journal::Connection& where);
    void saveWithDialog(const QString& line, const QString& shift, const QString& order);

    std::unique_ptr<JournalFixture> world;
    std::unique_ptr<TForm1> form;
    QStringList messages;
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
};

// One world for the whole class: the engine is set up once per process, in its folders.
void TestRealJournal::initTestCase()
{
    // The Polish locale is set once for the whole class.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    world = std::make_unique<JournalFixture>();
    QVERIFY2(world->problem().isEmpty(), qPrintable(world->problem()));
}

void TestRealJournal::cleanupTestCase()
{
    // The fixture is released last, after every test's form is gone.
    world.reset();
}

void TestRealJournal::init()
{
    messages.clear();
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestRealJournal::cleanup()
{
    // The form goes before the recorder, so messages shown while it closes are still collected.
    form.reset();
    recorder.reset();
}

// The program's own backend, with the settings pointing at the test's journal.
void TestRealJournal::useJournal(const journal::Connection& where)
{
    // The default backend's loader is replaced so it always returns settings pointing at `where`.
    journalui::JournalBackend backend = journalui::defaultBackend();
    backend.load = [where] { return journal::Settings { where, true }; };
    form->setJournal(std::make_unique<journalui::JournalSession>(form.get(), backend));
}

void TestRealJournal::saveWithDialog(const QString& line, const QString& shift, const QString& order)
{
    // The dialog's line, shift and order are filled in, and Return in the order field confirms it.
    whenModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<journalui::DescriptionDialog*>(modal);
        QVERIFY(dialog);
        dialog->lineField()->setEditText(line);
        dialog->shiftField()->setEditText(shift);
        dialog->orderField()->setText(order);
        QTest::keyClick(dialog->orderField(), Qt::Key_Return);
    });
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    // The offscreen platform gives the window back its activation only when asked.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestRealJournal::saveFilterGroupOpenDeleteUndo()
{
    // A new journal file for this test, so the counts below start from zero.
    const journal::Connection where = world->fresh(QStringLiteral("trzy.fdb"));
    useJournal(where);
    saveWithDialog(QStringLiteral("Prasa 1"), QStringLiteral("I"), QStringLiteral("ZP-1"));
    // The second run is saved with 900 in SpinEdit8. Its inputs are kept for comparison after it
    // is opened again.
    form->SpinEdit8->setText(QStringLiteral("900"));
    const recalculation::Inputs second = *form->lastRun();
    saveWithDialog(QStringLiteral("Prasa 2"), QStringLiteral("II"), QStringLiteral("ZP-2"));
    form->SpinEdit8->setText(QStringLiteral("50"));
    saveWithDialog(QStringLiteral("Prasa 1"), QStringLiteral("III"), QStringLiteral("ZP-3"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    // A separate connection to the same journal sees all three runs.
    QCOMPARE(journal::Store::open(where, false)->total({}).runs, 3);

    QTest::keyClick(form.get(), Qt::Key_J, Qt::ControlModifier);
    journalui::JournalWindow* w = form->journal().journalWindow();
    QVERIFY2(w, qPrintable(messages.join(u'\n')));
    QCOMPARE(w->runs()->rowCount(), 3);
    // Pending events run before reading the total label, which is set after loading.
    QCoreApplication::processEvents();
    QVERIFY(w->totalLabel()->text().contains(QStringLiteral("Przebiegi: 3")));
    QCOMPARE(w->lineField()->findText(QStringLiteral("Prasa 2")) > 0, true);

    w->lineField()->setEditText(QStringLiteral("Prasa 1"));
    w->refresh();
    QCOMPARE(w->runs()->rowCount(), 2);
    w->lineField()->setEditText({});
    w->groupingField()->setCurrentText(QStringLiteral("Linia"));
    // The three runs fall into two line groups, with the worst OEE first.
    QCOMPARE(w->groups()->rowCount(), 2);
    // Prasa 2 has the most rejects: its OEE is the worst and comes first.
    QCOMPARE(w->groups()->group(0).group, QStringLiteral("Prasa 2"));
    w->groupingField()->setCurrentIndex(0);

    // Open the run of Prasa 2 after the window moved on.
    const std::optional<int> row = [&]() -> std::optional<int> {
        for (int r = 0; r < w->runs()->rowCount(); ++r)
            if (w->runs()->run(r).run.description.line == QStringLiteral("Prasa 2"))
                return r;
        return std::nullopt;
    }();
    QVERIFY(row);
    w->table()->setCurrentIndex(w->runs()->index(*row, 0));
    w->openCurrent();
    // The opened run restores exactly the inputs the second run was saved with.
    QCOMPARE(*form->lastRun(), second);

    // The confirmation is answered yes without showing a dialog.
    w->setConfirmation([](QWidget*, const QString&) { return true; });
    // Not selectRow(): Qt would read the Ctrl of the last shortcut as still held and toggle.
    w->table()->selectionModel()->select(
        w->runs()->index(*row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->removeSelected();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(w->runs()->rowCount(), 2);
    // After the removal, no remaining run uses Prasa 2, so it drops out of the line list.
    QCOMPARE(w->lineField()->findText(QStringLiteral("Prasa 2")), -1);
    // Undo brings back the removed run, and the table again shows three rows.
    w->undoRemoval();
    QCOMPARE(w->runs()->rowCount(), 3);
    QVERIFY(messages.isEmpty());
}

void TestRealJournal::runsOpenFromTheDatabaseBitForBit()
{
    const journal::Connection where = world->fresh(QStringLiteral("losowe.fdb"));
    std::vector<runs::Run> typed;
    // A fixed seed makes the 2000 runs the same each time. They are spread over five lines and 90
    // days.
    QRandomGenerator random(7);
    constexpr int total = 2000;
    for (int i = 0; i < total; ++i) {
        typeRandomRun(*form, random);
        runs::Run r
            = sampleRun(QStringLiteral("L%1").arg(i % 5), QStringLiteral("I"), QDate(2026, 1, 1).addDays(i % 90));
        r.inputs = *form->lastRun();
        r.results = runs::compute(r.inputs);
        typed.push_back(r);
    }
    const std::unique_ptr<journal::Store> store = journal::Store::open(where, true);
    // saveAll returns one id per run, in the order of `typed`.
    const std::vector<std::int64_t> ids = store->saveAll(typed);
    QCOMPARE(ids.size(), typed.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        // Each run is loaded back by its id, shown, and checked for identical inputs, identical
        // recomputed results and the same gauge value.
        const std::optional<journal::StoredRun> back = store->load(ids[i]);
        QVERIFY(back);
        form->showRun(*back);
        QCOMPARE(*form->lastRun(), typed[i].inputs);
        QCOMPARE(runs::compute(*form->lastRun()), typed[i].results);
        QCOMPARE(form->AdvSmoothGauge1->value(), static_cast<double>(typed[i].results.oeePercent));
    }
    QVERIFY(messages.isEmpty());
}

void TestRealJournal::damagedFileIsReportedAndLeftAlone()
{
    journal::Connection where = world->fresh(QStringLiteral("uszkodzony.fdb"));
    // A damaged file can only be set up for an embedded journal. On a server this case is skipped.
    if (!where.embedded())
        QSKIP("a file at the journal's path is the embedded journal's case");
    QFile file(where.database);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 64 KiB of the letter x, which is not a journal.
    const QByteArray junk(64 * 1024, 'x');
    file.write(junk);
    file.close();
    useJournal(where);
    QTest::keyClick(form.get(), Qt::Key_J, Qt::ControlModifier);
    // Opening reports one message that starts with the journal-unavailable prefix and names the
    // file, and no journal window is made.
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().startsWith(QStringLiteral("Dziennik jest niedostępny: ")));
    QVERIFY(messages.first().contains(QStringLiteral("uszkodzony")));
    QVERIFY(!form->journal().journalWindow());
    // Saving says the same and stores nothing; the file stays as it was; the window works on.
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(messages.size(), 2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), junk);
    form->SpinEdit8->setText(QStringLiteral("10"));
    QCOMPARE(form->lastRun()->rejects, 10);
}

#include "tst_journal_main.moc"

// Returns the same function-local TestMainWindowJournal object on every call.
QObject* mainWindowJournalTests()
{
    static TestMainWindowJournal t;
    return &t;
}
// Returns the same function-local TestRealJournal object on every call.
QObject* realJournalTests()
{
    static TestRealJournal t;
    return &t;
}
