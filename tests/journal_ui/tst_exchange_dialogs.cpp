/*
 * Tests the import preview, the mapping of unknown column headers and the journal window's export
 * and import actions against an in-memory store. csvOf() writes runs as comma-separated text
 * through runs::columns() and runs::appendCsvCell, and lets a test swap in raw cells or rename the
 * date header; threeRuns() supplies runs on three lines and dates. init() gives each test a fresh
 * store, a message recorder and a temporary folder, and cleanup() drops the recorder and the
 * folder. File and mapping choosers are replaced with lambdas so that no dialog waits for the
 * user.
 */
#include "Fixtures.h"
#include "journal/Export.h"
#include "platform/Message.h"
#include "runs/Columns.h"
#include "runs/Csv.h"
#include "ui/journal/ColumnMappingDialog.h"
#include "ui/journal/ExchangeActions.h"
#include "ui/journal/ImportDialog.h"
#include "ui/journal/JournalWindow.h"
#include "ui/journal/RunTableModel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// A CSV file of the runs, separated by ",", with every column of the layout but those left
// out, and some cells given raw.
QByteArray csvOf(const std::vector<runs::Run>& all, const std::map<std::pair<int, QString>, QByteArray>& raw = {},
    const QString& renameDate = QString())
{
    QByteArray out;
    QStringList names;
    for (const runs::Column& column : runs::columns())
        names << (column.name == QLatin1StringView("date") && !renameDate.isEmpty() ? renameDate
                                                                                    : QString(column.name));
    // The header follows the layout order, with "date" replaced by renameDate when one is given;
    // every row ends in CRLF.
    out += names.join(u',').toUtf8() + "\r\n";
    runs::CsvFormat format;
    // quoteAll puts quotes around every generated cell; raw cells go in exactly as given, so
    // callers quote them themselves.
    format.quoteAll = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        QString line;
        for (const runs::Column& column : runs::columns()) {
            if (!line.isEmpty())
                line += u',';
            // raw is keyed by run index and column name; index 0 is the first run, not the header
            // row.
            const auto it = raw.find({ static_cast<int>(i), QString(column.name) });
            if (it != raw.end())
                line += QString::fromUtf8(it->second);
            else
                runs::appendCsvCell(line, runs::cellText(column, all[i], {}), column.kind, format);
        }
        out += line.toUtf8() + "\r\n";
    }
    return out;
}

std::vector<runs::Run> threeRuns()
{
    std::vector<runs::Run> out;
    for (int i = 0; i < 3; ++i) {
        // Lines L1 to L3 on consecutive days, all on shift I, each with the same savedAt and
        // savedBy.
        runs::Run r = sampleRun(QStringLiteral("L%1").arg(i + 1), QStringLiteral("I"), QDate(2026, 3, 1 + i));
        r.description.savedAt = QDateTime(QDate(2026, 3, 2), QTime(8, 0), QTimeZone::utc());
        r.description.savedBy = QStringLiteral("planista");
        out.push_back(r);
    }
    return out;
}

// The widget as the user sees it, for a look at the picture: kept where OEE_TEST_SHOTS says.
void keepPicture(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("OEE_TEST_SHOTS");
    // Without OEE_TEST_SHOTS nothing is saved, so the tests behave the same either way.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // On failure QVERIFY returns only from this helper; the failure is recorded and the calling
    // test carries on.
    QVERIFY(widget.grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

} // namespace

class TestExchangeDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void previewListsProblemsAndImportsOnlyWhenClean();
    void unknownHeaderIsMappedAndRemembered();
    void windowExportsTheFilteredRunsAndImports();

private:
    QString write(const QString& name, const QByteArray& bytes);

    // Held by value and replaced in init(), so no run carries over from one test to the next.
    FakeStore store;
    QStringList messages;
    // Collects every message passed to the platform handler during a test, so a test can check
    // that none appeared.
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
    std::unique_ptr<QTemporaryDir> dir;
};

void TestExchangeDialogs::init()
{
    store = FakeStore();
    messages.clear();
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
    dir = std::make_unique<QTemporaryDir>();
}

void TestExchangeDialogs::cleanup()
{
    recorder.reset();
    dir.reset();
}

QString TestExchangeDialogs::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir->filePath(name);
    QFile f(path);
    // An empty path comes back when the file cannot be opened or fully written, so the dialog
    // under test receives that empty path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// Each problem and each disagreeing result is listed by line and column before anything is
// stored; "Importuj" waits for a file without problems.
void TestExchangeDialogs::previewListsProblemsAndImportsOnlyWhenClean()
{
    const std::vector<runs::Run> runs = threeRuns();
    // Run 1 gets a quantity written with spaces and a unit, which counts as a problem; run 2 gets
    // an OEE that disagrees with the computed one, which is listed as a warning.
    const QString bad = write(QStringLiteral("bad.csv"),
        csvOf(runs,
            { { { 1, QStringLiteral("quantity") }, "\"9 000 szt.\"" },
                { { 2, QStringLiteral("oee_pct") }, "\"99.5\"" } }));
    journalui::ImportDialog dialog(store, bad, {});
    dialog.show();
    QCOMPARE(dialog.lines()->rowCount(), 2);
    QCOMPARE(dialog.lines()->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(dialog.lines()->item(0, 1)->text(), QStringLiteral("quantity"));
    QVERIFY(dialog.lines()->item(0, 2)->text().contains(QStringLiteral("9 000 szt.")));
    QCOMPARE(dialog.lines()->item(1, 0)->text(), QStringLiteral("4"));
    QCOMPARE(dialog.lines()->item(1, 1)->text(), QStringLiteral("oee_pct"));
    QVERIFY(dialog.lines()->item(1, 2)->text().startsWith(QStringLiteral("ostrzeżenie: w pliku „99.5”")));
    QVERIFY(!dialog.importButton()->isEnabled());
    // Only one problem is counted because the OEE line is a warning, yet that one problem keeps
    // import disabled.
    QVERIFY(dialog.summary()->text().contains(QStringLiteral("Problemów: 1")));
    keepPicture(dialog, QStringLiteral("import-preview"));
    // Calling importFile() directly while import is disabled still stores nothing.
    dialog.importFile();
    QVERIFY(store.runs.empty());

    const QString good
        = write(QStringLiteral("good.csv"), csvOf(runs, { { { 2, QStringLiteral("oee_pct") }, "\"99.5\"" } }));
    journalui::ImportDialog clean(store, good, {});
    QCOMPARE(clean.lines()->rowCount(), 1);
    QVERIFY(clean.importButton()->isEnabled());
    QTest::mouseClick(clean.importButton(), Qt::LeftButton);
    QCOMPARE(clean.result(), int(QDialog::Accepted));
    QCOMPARE(clean.stored(), std::int64_t(3));
    QCOMPARE(store.runs.size(), std::size_t(3));
    // The first stored run's results equal the results sampleRun computed, so the imported inputs
    // reproduce them.
    QCOMPARE(store.runs.begin()->second.results, runs[0].results);
}

void TestExchangeDialogs::unknownHeaderIsMappedAndRemembered()
{
    // Renaming the date header leaves one header the dialog does not recognise.
    const QString path = write(QStringLiteral("mapped.csv"), csvOf(threeRuns(), {}, QStringLiteral("Data zmiany")));
    std::map<QStringList, QStringList> kept;
    // Mappings are keyed by the whole header list; loading an unseen header returns an empty list,
    // because operator[] inserts one.
    journalui::MappingMemory memory { [&kept](const QStringList& header) { return kept[header]; },
        [&kept](const QStringList& header, const QStringList& mapping) { kept[header] = mapping; } };
    QStringList offered;
    {
        journalui::ImportDialog dialog(store, path, memory);
        QCOMPARE(dialog.lines()->item(0, 1)->text(), QStringLiteral("Data zmiany"));
        QVERIFY(!dialog.importButton()->isEnabled());
        QVERIFY(dialog.headerNeedsMapping());
        // Stands in for the user: records the mapping offered, maps the first column to date and
        // returns the result.
        dialog.setMappingChooser([&offered](QWidget*, const QStringList& header, const QStringList& mapping) {
            offered = mapping;
            journalui::ColumnMappingDialog choice(header, mapping);
            choice.choiceFor(0)->setCurrentIndex(choice.choiceFor(0)->findData(QStringLiteral("date")));
            keepPicture(choice, QStringLiteral("column-mapping"));
            return std::optional<QStringList>(choice.mapping());
        });
        dialog.chooseMapping();
        // The offered mapping leaves the unknown first column unmapped and maps the columns it
        // recognises, such as start in the second position.
        QCOMPARE(offered.front(), QString());
        QCOMPARE(offered.at(1), QStringLiteral("start"));
        QVERIFY(dialog.report().ok());
        QVERIFY(dialog.importButton()->isEnabled());
    }
    // After the dialog is gone, the memory holds exactly one mapping for this header, with the
    // first column mapped to date.
    QCOMPARE(kept.size(), std::size_t(1));
    QCOMPARE(kept.begin()->second.front(), QStringLiteral("date"));
    // The same layout again: mapped at once.
    journalui::ImportDialog again(store, path, memory);
    QVERIFY(again.report().ok());
    QVERIFY(!again.headerNeedsMapping());
}

// The window's actions export the runs its filter shows and bring imported runs into view.
void TestExchangeDialogs::windowExportsTheFilteredRunsAndImports()
{
    for (const runs::Run& r : threeRuns())
        store.save(r);
    journalui::JournalWindow window(store);
    window.show();
    QCoreApplication::processEvents();
    QVERIFY(window.table()->actions().contains(window.exchange()->exportAction()));
    QCOMPARE(window.exchange()->exportAction()->text(), QStringLiteral("Eksportuj…"));
    QCOMPARE(window.exchange()->importAction()->text(), QStringLiteral("Importuj…"));
    keepPicture(window, QStringLiteral("journal-window-exchange"));

    // With the filter on L2, only the header and L2's row are written, hence two line ends.
    window.lineField()->setEditText(QStringLiteral("L2"));
    window.refresh();
    const QString out = dir->filePath(QStringLiteral("out.csv"));
    window.exchange()->setExportChooser([&out](QWidget*) {
        // Exports to a semicolon-separated file at a fixed path without showing a file dialog.
        return std::optional<journalui::ExchangeActions::ExportChoice>({ out, journal::FileFormat::CsvSemicolon });
    });
    window.exchange()->exportAction()->trigger();
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray exported = file.readAll();
    QCOMPARE(exported.count("\r\n"), 2);
    QVERIFY(exported.contains("\"L2\""));
    QVERIFY(!exported.contains("\"L1\""));

    // Clears the filter so the imported runs on every line come into view.
    window.lineField()->setEditText(QString());
    window.refresh();
    const QString in = write(QStringLiteral("in.csv"), csvOf(threeRuns()));
    window.exchange()->setImportChooser([&in](QWidget*) { return in; });
    // Imports at once and returns the number stored, in place of a dialog that waits for the user.
    window.exchange()->setImportPreview([](QWidget*, journal::Store& s, const QString& path) {
        journalui::ImportDialog dialog(s, path, {});
        dialog.importFile();
        return dialog.stored();
    });
    window.exchange()->importAction()->trigger();
    // Three saved plus three imported make six, and the table shows all six without a refetch
    // being asked for by the test.
    QCOMPARE(store.runs.size(), std::size_t(6));
    QCOMPARE(window.runs()->rowCount(), 6);
    QVERIFY(messages.isEmpty());
}

QObject* exchangeDialogTests()
{
    // A static instance, so the pointer handed to main stays valid for the whole run.
    static TestExchangeDialogs tests;
    return &tests;
}

#include "tst_exchange_dialogs.moc"
