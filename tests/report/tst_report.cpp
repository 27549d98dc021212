/*
 * Qt Test suite that drives the main window TForm1 through its report actions and checks what they
 * produce. Before each test, init installs a recorder that collects every shown message, pins the
 * clock at madeAt, shows the window and requires results from its default inputs. Each test then
 * swaps the window's file chooser or printer setup for a lambda, triggers an action, and inspects
 * the result with poppler tools (pdftotext, pdffonts, pdftoppm), the clipboard or the saved files.
 * Most tests also require that no message was shown. Two tests use helpers to run the report_probe
 * program unprivileged or to rerun other tests at a screen scale.
 */
#include "AtScreenScale.h"
#include "files_system/Probe.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Message.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/HtmlMarkup.h"
#include "platform/gui/PictureControl.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "ui/ReportActions.h"
#include "ui/ReportPainter.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtMath>
#include <memory>

namespace {

// Runs a poppler tool; its standard output, empty when it failed.
QByteArray poppler(const QString& tool, const QStringList& args)
{
    // Started without a shell, so tool is looked up on PATH; waiting up to 60 s keeps a hung tool
    // from stalling the suite.
    QProcess p;
    p.start(tool, args);
    // A timeout, a crash or a nonzero exit all give empty output, which callers treat as failure
    // by checking for emptiness.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QString collapsed(QString s)
{
    // Turns every run of white space into one space, so "a\n  b" becomes "a b"; expected strings
    // go through the same function, so line wraps in the PDF layout don't break matches.
    return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// The text of a PDF as pdftotext reads it, white space collapsed.
QString pdfText(const QString& path)
{
    // The "-" output argument sends the text to standard output, and UTF-8 keeps the Polish
    // letters intact.
    return collapsed(QString::fromUtf8(poppler(
        QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") })));
}

// The moment ScopedClock pins for every test; it shows up in the report's "Sporządzono" line and
// in the proposed file names.
const platform::TDateTime madeAt = platform::EncodeDate(2026, 12, 12) + platform::EncodeTime(14, 31, 0, 0);

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pdfShowsTheWindowsTexts_data();
    void pdfShowsTheWindowsTexts();
    void pageAt300DpiIsSharp();
    void printsThroughThePreview();
    void copyPutsTextTableAndChart();
    void contextMenuOutsideEditFields();
    void savedFileIsWholeAndNamedByTheClock();
    void refusedWriteLeavesNoFile();
    void incompleteInputsAreNotReported();
    void actionsAtScreenScale_data();
    void actionsAtScreenScale();

private:
    QString pdfOfWindow(const QString& name);

    // One folder serves the whole run, so each test writes under its own file name.
    QTemporaryDir dir;
    // The three owners are reset in cleanup in reverse order of creation, so the form never
    // outlives the clock or the message handler it may call.
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
    std::unique_ptr<platform::ScopedClock> clock;
    std::unique_ptr<TForm1> form;
    QStringList messages;
};

void TestReport::initTestCase()
{
    // Polish number formatting is what gives the comma decimals the tests expect, such as
    // "83,72%".
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QVERIFY(dir.isValid());
    // A missing tool fails the run outright instead of skipping the PDF checks.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is missing: run scripts/setup");
}

void TestReport::init()
{
    // Cleared before the new recorder starts, so each test sees only its own messages.
    messages.clear();
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
    clock = std::make_unique<platform::ScopedClock>(madeAt);
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    // Showing alone is not enough: the keyboard shortcut and context-menu tests need the window to
    // be active.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The default inputs have to produce results right away, or no report action has anything to
    // work on.
    QVERIFY(form->lastRun().has_value());
}

void TestReport::cleanup()
{
    form.reset();
    clock.reset();
    recorder.reset();
}

// Saves the window's report through "Zapisz raport PDF…" into the test's folder.
QString TestReport::pdfOfWindow(const QString& name)
{
    const QString path = dir.filePath(name);
    QString proposed;
    // The chooser replaces the save dialog and always answers with path, whatever name the window
    // proposes.
    form->reportActions().setFileChooser([&](QWidget*, const QString&, const QString& p, const QString&) {
        proposed = p;
        return path;
    });
    form->reportActions().savePdfAction()->trigger();
    return path;
}

void TestReport::pdfShowsTheWindowsTexts_data()
{
    QTest::addColumn<int>("working");
    QTest::addColumn<bool>("omitTimeBase");
    // Each row sets SpinEdit7 and CheckBox1; the second row's values make the window report
    // inconsistent data.
    QTest::newRow("defaults") << 300 << false;
    QTest::newRow("inconsistent, time base omitted") << 361 << true;
}

void TestReport::pdfShowsTheWindowsTexts()
{
    QFETCH(int, working);
    QFETCH(bool, omitTimeBase);
    form->SpinEdit7->setValue(working);
    form->CheckBox1->setChecked(omitTimeBase);

    const QString path = pdfOfWindow(QStringLiteral("texts.pdf"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const QString text = pdfText(path);
    QVERIFY(!text.isEmpty());

    // Every text the window shows, as it shows it.
    QStringList expected;
    // Every spin edit's shown text, except SpinEdit10, and any tooltip it has must appear in the
    // PDF.
    for (const auto* field : form->findChildren<platform::TSpinEdit*>()) {
        if (field != form->SpinEdit10)
            expected << field->text();
        if (!field->toolTip().isEmpty())
            expected << field->toolTip();
    }
    expected << form->AdvSpinEdit1->text() << form->AdvSmoothGauge1->valueText();
    // Label12 separates its lines with CRLF, and the PDF lays them out as separate lines, so each
    // line is looked for on its own.
    expected << form->Label12->text().split(QStringLiteral("\r\n"));
    // Durations of the MTTR/MTBF and reserve labels; the formula label line by line.
    const QRegularExpression time(QStringLiteral("(\\d+D )?\\d\\d:\\d\\d:\\d\\d"));
    for (const auto* label : { form->HTMLabel2, form->HTMLabel4 }) {
        for (const auto& m : time.globalMatch(platform::markup::plainText(label->htmlText())))
            expected << m.captured();
    }
    // Only text items of the formula label count; whitespace-only items are skipped because they
    // collapse to nothing.
    for (const auto& item : platform::markup::parse(form->HTMLabel1->htmlText()))
        if (item.kind == platform::markup::Item::Kind::Text && !item.text.trimmed().isEmpty())
            expected << item.text;
    // With inconsistent data, the ordered-time line must be absent and the warning text plus "tak"
    // present; otherwise the fixed percentages of the default run are expected.
    if (omitTimeBase) {
        QVERIFY(form->Label12->text().startsWith(QStringLiteral("Niespójność danych")));
        QVERIFY(!text.contains(QStringLiteral("Czas Zamówiony: 100%")));
        expected << QStringLiteral("Uwaga Cz. Efektywnej Pracy > Cz. Dostępnosci") << QStringLiteral("tak");
    } else {
        expected << QStringLiteral("Czas Zamówiony: 100%") << QStringLiteral("Czas Operacyjny: 89,58%")
                 << QStringLiteral("DOSTĘPNOŚĆ: 83,72%") << QStringLiteral("WYKORZYSTANIE: 83,33%")
                 << QStringLiteral("JAKOŚĆ: 97,78%") << QStringLiteral("czas zamówiony 08:00:00")
                 << QStringLiteral("68,22%") << QStringLiteral("65–85 %") << QStringLiteral("nie");
    }
    expected << QStringLiteral("Jest stratą powyżej czasu normatywnego")
             << QStringLiteral("Sporządzono: 12.12.2026 14:31:00");
    // Each expected string is collapsed the same way as the PDF text before matching.
    for (const QString& e : expected)
        QVERIFY2(
            text.contains(collapsed(e)), qPrintable(QStringLiteral("missing: ") + e + QStringLiteral(" in ") + text));

    // Every font is embedded.
    const QStringList fonts
        = QString::fromUtf8(poppler(QStringLiteral("pdffonts"), { path })).split(u'\n', Qt::SkipEmptyParts);
    // pdffonts prints a header line and a dashed rule before one line per font, so more than two
    // lines means at least one font was listed.
    QVERIFY(fonts.size() > 2);
    // The emb column sits at the same position in the header and in every font line, so each font
    // line must read "yes" at that offset.
    const qsizetype emb = fonts[0].indexOf(QStringLiteral("emb"));
    for (const QString& line : fonts.mid(2))
        QVERIFY2(line.mid(emb, 3) == QStringLiteral("yes"), qPrintable(line));
}

void TestReport::pageAt300DpiIsSharp()
{
    const QString path = pdfOfWindow(QStringLiteral("sharp.pdf"));
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile, pdftoppm writes exactly prefix.png, without a page-number suffix.
    poppler(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
            prefix });
    const QImage page(prefix + QStringLiteral(".png"));
    if (qEnvironmentVariableIsSet("OEE_REPORT_PAGE"))
        page.save(qEnvironmentVariable("OEE_REPORT_PAGE"));
    // A4 at 300 dpi, its height rounded either way.
    QCOMPARE(page.width(), 2480);
    QVERIFY(page.height() == 3508 || page.height() == 3509);

    // Where the chart lies, in units of the page: two device pixels each at 300 dpi.
    QImage units(report::pageUnits, QImage::Format_RGB32);
    // Painting the same built report onto an image of report::pageUnits gives the chart rectangle
    // in page units, which are doubled to reach 300 dpi pixels.
    const report::PageLayout layout
        = report::paintOn(units, report::build(*form->lastRun(), form->AdvSmoothGauge1->face(), madeAt));
    const QPoint bar = (layout.chart.topLeft() + QPoint(20, 10)) * 2; // the ordered-time bar's corner
    // Masks off the alpha byte, so white compares as 0xFFFFFF and black as 0.
    const auto rgb = [&page](int x, int y) { return page.pixel(x, y) & 0xFFFFFF; };
    // Its frame, one unit wide, starts on a whole pixel: white, then two black pixels, then
    // the bar's own colour, with no blurred pixel between them, across and down.
    // Across its frame, one unit (two pixels) wide, a column and a row go from white straight
    // to black and on to the bar's yellow: no blurred pixel between them.
    const auto sharpAt = [&](int from, const auto& at) {
        // Scans a window of three pixels on each side of the expected edge for the first non-white
        // pixel. If none turns up before from+3, the pixel checks that follow fail.
        int edge = from - 3;
        while (edge < from + 3 && at(edge) == 0xFFFFFFu)
            ++edge;
        return at(edge - 1) == 0xFFFFFFu && at(edge) == 0u && at(edge + 1) == 0u && qRed(at(edge + 2)) > 0xA0
            && qBlue(at(edge + 2)) < 0x20;
    };
    // Samples 16 px below and 600 px to the right of the bar's corner, inside the bar and away
    // from its corners.
    const int midY = bar.y() + 16, midX = bar.x() + 600;
    QVERIFY(sharpAt(bar.x(), [&](int x) { return rgb(x, midY); }));
    QVERIFY(sharpAt(bar.y(), [&](int y) { return rgb(midX, y); }));
}

void TestReport::printsThroughThePreview()
{
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // Printing goes into a PDF file in the test folder instead of to a real printer.
    form->reportActions().setPrinterSetup([&path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    });
    // Stays -1 if the preview dialog never appears, and becomes -2 if the dialog has no preview
    // widget.
    int pages = -1;
    QTimer poll;
    poll.setInterval(20);
    // The preview dialog runs modally inside trigger(), so the timer must be started beforehand;
    // it fires inside the dialog's event loop, prints the preview and accepts the dialog so
    // trigger() can return.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        pages = preview ? preview->pageCount() : -2;
        if (preview)
            preview->print();
        dialog->accept();
    });
    poll.start();
    form->reportActions().printAction()->trigger();
    QCOMPARE(pages, 1);
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("DOSTĘPNOŚĆ: 83,72%")) && text.contains(QStringLiteral("068,22")),
        qPrintable(text));
    QVERIFY(messages.isEmpty());
}

void TestReport::copyPutsTextTableAndChart()
{
    QGuiApplication::clipboard()->clear();
    // The "Kopiuj wyniki" shortcut, sent to the window itself.
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);

    const QStringList lines = data->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("Zaplanowany, całkowity czas produkcji (czas zamówiony) [min]\t480"));
    for (const QString& line : { QStringLiteral("Czas wykonania jednego cyklu (sec.) [s]\t2,00"),
             QStringLiteral("Zgodność czasów\tCzas nieozanczony (czas zamówiony - pozostałe czasy) :  01:00:00"),
             QStringLiteral("Dostępność\t83,72%"), QStringLiteral("OEE\t68,22%"),
             QStringLiteral("Czas odtworzenia braków\t00:06:40"),
             QStringLiteral("MTBF – średni czas między awariami\t04:00:00") })
        QVERIFY2(lines.contains(line), qPrintable(line));
    // Each copied line is one label–value pair separated by exactly one tab.
    for (const QString& line : lines)
        QCOMPARE(line.count(u'\t'), 1);

    const QString html = data->html();
    QVERIFY(html.startsWith(QStringLiteral("<table")));
    QVERIFY(html.contains(QStringLiteral("<td>Dostępność</td><td align=\"right\">83,72%</td>")));
    // The Rezerwa value cell carries its green colour into the HTML.
    QVERIFY(html.contains(QStringLiteral("<td>Rezerwa</td><td align=\"right\" style=\"color:#008000\">00:50:00</td>")));

    // The chart is the window's own picture, pixel for pixel.
    const QImage copied = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    const QImage shown = form->Image1->Picture()->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(copied.size(), QSize(850, 150));
    // The comparison leaves out the first two columns and rows of both pictures.
    QVERIFY(copied.copy(2, 2, 848, 148) == shown.copy(2, 2, 848, 148));
    QVERIFY(messages.isEmpty());
}

void TestReport::contextMenuOutsideEditFields()
{
    QMenu* menu = form->reportActions().menu();
    // The event carries both the local point on the chart and its global position.
    QContextMenuEvent onChart(QContextMenuEvent::Mouse, QPoint(100, 100), form->Image1->mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(form->Image1, &onChart);
    // Retries until the popup is shown, since it may appear only after events are processed.
    QTRY_VERIFY(menu->isVisible());
    QStringList items;
    // Each entry reads text|shortcut, so a separator comes out as "|".
    for (const QAction* a : menu->actions())
        items << a->text() + u'|' + a->shortcut().toString();
    QCOMPARE(items,
        QStringList({ QStringLiteral("Drukuj…|Ctrl+P"), QStringLiteral("Zapisz raport PDF…|Ctrl+S"),
            QStringLiteral("Kopiuj wyniki|Ctrl+Shift+C"), QStringLiteral("Zapisz wykres PNG…|"), QStringLiteral("|"),
            QStringLiteral("Zapisz w dzienniku…|Ctrl+D"), QStringLiteral("Dziennik przebiegów…|Ctrl+J"),
            QStringLiteral("Ustawienia dziennika…|") }));
    menu->close();

    // An edit field keeps its own menu (shown modally, so it is closed from a timer).
    auto* edit = form->SpinEdit1->findChild<QLineEdit*>();
    QVERIFY(edit);
    QString ownMenu;
    // An edit field's own menu runs modally inside sendEvent, which would not return until the
    // menu closes; the timer closes it from inside that loop and records which popup it was.
    QTimer::singleShot(100, this, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ownMenu = popup->objectName();
            popup->close();
        }
    });
    QContextMenuEvent inField(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &inField);
    QVERIFY(!menu->isVisible());
    QVERIFY(ownMenu != menu->objectName());
}

void TestReport::savedFileIsWholeAndNamedByTheClock()
{
    QString proposed;
    QString target = dir.filePath(QStringLiteral("chart.png"));
    form->reportActions().setFileChooser([&](QWidget*, const QString&, const QString& p, const QString&) {
        proposed = p;
        return target;
    });
    form->reportActions().savePngAction()->trigger();
    // The proposed name comes from the pinned clock.
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("raport-OEE-2026-12-12_14-31-00.png"));
    // At the screen's resolution, marked with it, so that it keeps the window's size in a document.
    const double scale = form->devicePixelRatioF();
    const QImage png(target);
    // The picture is 850×150 logical pixels scaled by the device ratio and rounded up; at 1.5 that
    // is 1275×225.
    QCOMPARE(png.size(), QSize(qCeil(850 * scale), qCeil(150 * scale)));
    // 96 dpi times the scale, in dots per metre: at scale 1, 96/0.0254 ≈ 3779.5, which rounds to
    // 3780.
    QCOMPARE(png.dotsPerMeterX(), qRound(96 * scale / 0.0254));
    QCOMPARE(png.dotsPerMeterY(), png.dotsPerMeterX());

    target = dir.filePath(QStringLiteral("whole.pdf"));
    // The chooser installed above is still in place and captures target by reference, so it now
    // answers with the new path.
    form->reportActions().savePdfAction()->trigger();
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("raport-OEE-2026-12-12_14-31-00.pdf"));
    QFile pdf(target);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // Both markers must be present: the PDF header at the start and the end-of-file marker at the
    // end, after trailing white space is trimmed.
    QVERIFY(bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"));

    // Cancelling the dialog writes nothing.
    target.clear();
    const auto before = QDir(dir.path()).entryList(QDir::Files);
    form->reportActions().savePdfAction()->trigger();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    QVERIFY(messages.isEmpty());
}

void TestReport::refusedWriteLeavesNoFile()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    openToEveryone(parent.path(), false);
    openToEveryone(folder, false);
    // The owner can read and enter the folder but not write to it, so the probe's save must fail.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

    const ProbeResult result = runProbeUnprivileged({ folder });
    // The probe exits normally even when saving fails. It prints the message count first and the
    // message last.
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.output.split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("1"));
    QVERIFY2(lines.last().startsWith(
                 QStringLiteral("Nie można zapisać pliku „") + folder + QStringLiteral("/raport.pdf”: ")),
        qPrintable(result.output));
    // Hidden entries count too, so no partial or temporary file may remain.
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Write permission is restored so the temporary directory can remove the folder afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestReport::incompleteInputsAreNotReported()
{
    bool asked = false;
    form->reportActions().setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
        asked = true;
        return dir.filePath(QStringLiteral("never.pdf"));
    });
    // A field emptied to type a new number: the window keeps its last results.
    auto* edit = form->SpinEdit3->findChild<QLineEdit*>();
    // Emptying the field leaves the inputs incomplete, which drops lastRun while the window still
    // shows its earlier results.
    edit->clear();
    QVERIFY(!form->lastRun());
    form->reportActions().savePdfAction()->trigger();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().startsWith(QStringLiteral("Brak kompletnych wyników")));
    // The refusal comes before the chooser is ever asked for a file.
    QVERIFY(!asked);

    // A run that ends in the division error is no report either.
    edit->setText(QStringLiteral("30"));
    QVERIFY(form->lastRun());
    messages.clear();
    // A zero in SpinEdit11 makes the calculation hit its division error, which shows one message
    // and leaves no run.
    form->SpinEdit11->findChild<QLineEdit*>()->setText(QStringLiteral("0"));
    QCOMPARE(messages.size(), 1); // the division error
    QVERIFY(!form->lastRun());
    form->reportActions().copyAction()->trigger();
    // Copying is refused with a message of its own, and nothing is saved.
    QCOMPARE(messages.size(), 2);
    QVERIFY(!asked && !QFile::exists(dir.filePath(QStringLiteral("never.pdf"))));
    messages.clear();
}

void TestReport::actionsAtScreenScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

void TestReport::actionsAtScreenScale()
{
    QFETCH(double, scale);
    // Reruns the three named tests at the given screen scale through the helper; a failure comes
    // back as text for the message.
    const auto failure = failureAtScreenScale(scale,
        { QStringLiteral("contextMenuOutsideEditFields"), QStringLiteral("printsThroughThePreview"),
            QStringLiteral("savedFileIsWholeAndNamedByTheClock") });
    QVERIFY2(!failure, failure ? failure->constData() : "");
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
