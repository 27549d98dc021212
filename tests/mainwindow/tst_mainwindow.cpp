/*
 * Qt Test suite that drives the OEE main window (TForm1) with simulated keys and mouse clicks,
 * then checks its texts, chart picture, dial, layout, tab order, title and look at several screen
 * scales. Before each test function, init builds, shows and activates a new window, and it swaps
 * the program's report and link-opening handlers for recorders that fill messages and opened.
 * cleanup fails the test if it left reports or modal boxes it did not expect. A watchdog timer
 * notes and closes any modal box every 50 ms, so a stray box fails a test instead of hanging it.
 * Picture helpers reduce a column to runs of painted pixels, or count pixels that have no near
 * match within one pixel; main picks the offscreen platform when none is set.
 */
#include "AtScreenScale.h"
#include "chart/UOEEChart.h"
#include "model/UEfektOEE.h"
#include "platform/Errors.h"
#include "platform/Message.h"
#include "platform/Shell.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ErrorHandler.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/OfficeStatusBar.h"
#include "platform/gui/PictureControl.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "platform/gui/XiButton.h"
#include "ui/FirstFrame.h"
#include "ui/LabelFit.h"
#include "ui/RecalculationChart.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QtMath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

using platform::TColor;

namespace {

// Colours compared against pixels with the alpha byte masked off by & 0xFFFFFF, so an opaque white
// pixel 0xFFFFFFFF equals white.
constexpr TColor white = 0xFFFFFF;
constexpr TColor black = 0x000000;
// Sentinel text put into outputs before an action, so a comparison afterwards shows whether the
// action rewrote them.
const QString untouched = QStringLiteral("untouched");
// Label12's text for the default inputs: the other times add up to 420 of the 480 ordered minutes,
// which leaves one hour; consistencyLine shows that raising the working time to 360 closes the
// gap.
const QString defaultsLine = QStringLiteral("Czas nieozanczony (czas zamówiony - pozostałe czasy) :  01:00:00");

using Rows = std::vector<std::pair<int, int>>;

// Selects the whole text of a field and types over it, as a user does.
void retype(QWidget* field, const QString& text)
{
    // Ctrl+A then Backspace empties the field whatever it held; with an empty text, keyClicks
    // types nothing, which leaves the field empty as the emptied-field tests need.
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Tab moves focus to the next control; the tests rely on this focus loss to make fields apply
// their ranges.
void leaveWithTab(QWidget* field)
{
    QTest::keyClick(field, Qt::Key_Tab);
}

// The runs of non-white pixels down one column of the picture, below the clearing line.
Rows paintedRows(const QImage& picture, int x)
{
    // Starts at y = 2 to skip the white row y = 0 and the black line at y = 1. Example: a column
    // painted only at y 10..26 and 30..54 gives {(10,26),(30,54)}.
    Rows rows;
    for (int y = 2; y < picture.height(); ++y) {
        if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
            continue;
        // A painted pixel directly below the current run extends it; after any white pixel a new
        // run opens.
        if (!rows.empty() && rows.back().second == y - 1)
            rows.back().second = y;
        else
            rows.emplace_back(y, y);
    }
    return rows;
}

// Formats runs as "top-bottom" joined by commas, e.g. "10-26,30-54"; no runs give an empty string.
QString rowsText(const Rows& rows)
{
    QStringList parts;
    for (const auto& [top, bottom] : rows)
        parts << QStringLiteral("%1-%2").arg(top).arg(bottom);
    return parts.join(u',');
}

// The calculation of the window's defaults, made here from the numbers the user sees.
std::unique_ptr<TEfektOEE> defaultCalculation()
{
    // Times are in seconds (minutes × 60): 480 ordered, 300 working, and 35 + 10 + 45 + 30 of
    // other times, matching the window's default fields.
    auto oee = std::make_unique<TEfektOEE>();
    oee->dWe.CzasZamowiony = 480 * 60;
    oee->dWe.CPracy = 300 * 60;
    oee->dWe.CSPostojuP = 35 * 60;
    oee->dWe.CSPostojuNP = 10 * 60;
    oee->dWe.CSAwarii = 45 * 60;
    oee->dWe.CSPrzezbrajania = 30 * 60;
    oee->dWe.OptymalnyCzas_P = 15 * 60;
    oee->TrybStratyPrzezbrajania = 2;
    oee->dWe.Braki = 200;
    oee->dWe.Wykonane = 9000;
    // policz fills dWy and info from dWe; callers only read results after this call.
    oee->policz();
    return oee;
}

// The pixels of a that no pixel of b within one pixel matches in colour (each channel within
// a few levels), and the same the other way round: none when both show the same shapes and
// texts with no edge moved by more than one pixel. Both are 32-bit images.
int pixelsApart(const QImage& a, const QImage& b)
{
    // Different sizes count as every pixel of both apart, e.g. 10×10 against 10×11 gives 100 + 110
    // = 210, so a wrong size can never pass as 0.
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    // Each channel may differ by up to 24 levels: red 200 is near 224 but not near 225.
    const auto near = [](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= 24 && std::abs(qGreen(p) - qGreen(q)) <= 24
            && std::abs(qBlue(p) - qBlue(q)) <= 24;
    };
    // Counts the pixels of from that differ from the pixel at the same place in and have no near
    // pixel among the up to nine neighbours around it in in.
    const auto unmatched = [&](const QImage& from, const QImage& in) {
        int count = 0;
        for (int y = 0; y < from.height(); ++y) {
            // Scan lines are read as QRgb words, which matches the 32-bit formats the callers
            // convert to.
            const auto* row = reinterpret_cast<const QRgb*>(from.constScanLine(y));
            const auto* same = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            for (int x = 0; x < from.width(); ++x) {
                const QRgb p = row[x];
                // An identical pixel at the same place needs no neighbour search.
                if (p == same[x])
                    continue;
                bool found = false;
                // valid() keeps the search inside the image at borders; both loops stop at the
                // first match.
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = in.valid(x + dx, y + dy) && near(p, in.pixel(x + dx, y + dy));
                count += found ? 0 : 1;
            }
        }
        return count;
    };
    // Both directions are counted, so a shape drawn in only one image is caught whichever image
    // has it.
    return unmatched(a, b) + unmatched(b, a);
}

// The device pixels wholly inside a widget's area in its window at the scale.
QRect devicePixelsOf(const QWidget& w, const QWidget& window, double scale)
{
    // The widget's position in the window and its size, both in logical pixels, multiplied into
    // device pixels.
    const QRectF area(QPointF(w.mapTo(&window, QPoint(0, 0))) * scale, QSizeF(w.size()) * scale);
    // Ceil on the left and top edges, floor on the right and bottom, then minus one, keeps only
    // pixels wholly covered. Example at 1.25 for x = 14, width 943: left 17.5 → 18, right 1196.25
    // → 1196 → last pixel 1195.
    return QRect(QPoint(qCeil(area.left()), qCeil(area.top())), QPoint(qFloor(area.right()), qFloor(area.bottom())))
        .adjusted(0, 0, -1, -1);
}

} // namespace

// Qt Test runs each private slot as a test; the *_data slots supply the rows their namesakes run
// with once each.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once, then init and cleanup around each test function and each
    // data row.
    void initTestCase();
    void init();
    void cleanup();

    void firstActivationShowsDefaults();
    void firstPaintShowsResults();
    void firstFrameDrawnAheadIsTheFirstRecalculations();
    void labelFitsItsText_data();
    void labelFitsItsText();
    void reactivationDoesNotRecalculate();
    void consistencyLine_data();
    void consistencyLine();
    void emptiedFieldGuard_data();
    void emptiedFieldGuard();
    void cycleTimeWaitsForAnotherChange();
    void cycleTimeKeepsTwoDecimals_data();
    void cycleTimeKeepsTwoDecimals();
    void classificationRecalculates();
    void breakdownCountReadAsZero_data();
    void breakdownCountReadAsZero();
    void errorBoxKeepsTheTypedCount();
    void mttrTiesToEven_data();
    void mttrTiesToEven();
    void checkBoxSwitchesChartRows();
    void rangeAppliedOnFocusLoss_data();
    void rangeAppliedOnFocusLoss();
    void popupOnLeftPressOnly();
    void linksOpenTheMakersPages();
    void controlGeometry_data();
    void controlGeometry();
    void tabOrder();
    void statusBarOnTheBottomEdge_data();
    void statusBarOnTheBottomEdge();
    void captionAndTitle();
    void windowAtScreenScale_data();
    void windowAtScreenScale();

private:
    // Shows the window, asks for activation and waits within QTest's default timeout; false means
    // it never became active.
    bool showAndActivate(QWidget* window);
    // The chart image Image1 holds; firstActivationShowsDefaults checks that it is 943×316.
    QImage picture() const { return form->Image1->Picture()->image(); }
    // The text of a named output, whether it is an HTML label or a plain QLabel.
    QString output(const QString& name) const;

    // Both handlers are rebuilt in init and released in cleanup, so each test starts with its own
    // recorders.
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
    std::unique_ptr<platform::ScopedShellOpenHandler> opener;
    std::unique_ptr<TForm1> form;
    // Reports the program made during the current test; cleanup fails the test if any are left.
    QStringList messages;
    QList<QUrl> opened;
    // Modal boxes the watchdog closed, as "class name: text"; they are allowed only when a test
    // sets modalsExpected.
    QStringList modalsSeen;
    bool modalsExpected = false;
    // Runs for the whole test run, not just one test, since it is started in initTestCase.
    QTimer watchdog;
};

void TestMainWindow::initTestCase()
{
    // Polish locale, so numbers use a decimal comma, as in "2,35" and the dial's "068,22".
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // A modal box that appears is noted and closed, so a test that does not expect one fails
    // instead of hanging.
    watchdog.setInterval(50);
    // Runs on every tick; when no modal widget is active it does nothing.
    connect(&watchdog, &QTimer::timeout, this, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            const auto* box = qobject_cast<QMessageBox*>(modal);
            // Message boxes are recorded by their text, other modals by their title;
            // errorBoxKeepsTheTypedCount compares this exact form.
            modalsSeen << QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(": ")
                    + (box ? box->text() : modal->windowTitle());
            // Closing the box lets a test blocked in its event loop go on, so the test ends and
            // cleanup reports the box.
            modal->close();
        }
    });
    watchdog.start();
}

bool TestMainWindow::showAndActivate(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void TestMainWindow::init()
{
    messages.clear();
    opened.clear();
    modalsSeen.clear();
    modalsExpected = false;
    // Reports the program makes through this handler land in messages, where tests compare them
    // with TApplication::reportText.
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
    // Each URL given to the shell is appended to opened, and the handler answers true.
    opener = std::make_unique<platform::ScopedShellOpenHandler>([this](const QUrl& url) {
        opened << url;
        return true;
    });
    // A new window for each test, so one test's typing never reaches another.
    form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(form.get()));
}

void TestMainWindow::cleanup()
{
    // The window goes first while both recorders still exist, so anything it reports or opens
    // while being destroyed is still recorded.
    form.reset();
    opener.reset();
    recorder.reset();
    // Tests that trigger a real box set modalsExpected; otherwise any box the watchdog closed
    // fails the test.
    QVERIFY2(modalsExpected || modalsSeen.isEmpty(), qPrintable(QStringLiteral("modal box: ") + modalsSeen.join(u',')));
    // Tests that expect a report clear messages after checking it, so only unexpected reports
    // remain here.
    QVERIFY2(messages.isEmpty(), qPrintable(QStringLiteral("unexpected report: ") + messages.join(u',')));
}

// HTML labels are tried first; if nothing by that name exists, the returned text names the lookup,
// so an endsWith check fails and prints it.
QString TestMainWindow::output(const QString& name) const
{
    if (const auto* html = form->findChild<platform::THTMLabel*>(name))
        return html->htmlText();
    if (const auto* label = form->findChild<QLabel*>(name))
        return label->text();
    return QStringLiteral("no output named ") + name;
}

void TestMainWindow::firstActivationShowsDefaults()
{
    {
        // A window that was never shown still shows placeholders: no results, no picture and no
        // tooltips.
        TForm1 fresh;
        QVERIFY(!fresh.isFirstActivationDone());
        QCOMPARE(fresh.Label12->text(), QStringLiteral("--------"));
        QCOMPARE(fresh.AdvSmoothGauge1->value(), 0.0);
        QVERIFY(fresh.Image1->Picture() == nullptr);
        QVERIFY(fresh.SpinEdit1->toolTip().isEmpty());
    }

    // The window from init has been activated, so its defaults have been worked out.
    QVERIFY(form->isFirstActivationDone());
    QCOMPARE(form->Label12->text(), defaultsLine);
    // 45 breakdown minutes and 480 ordered minutes over a breakdown count of 2 give MTTR 00:22:30
    // and MTBF 04:00:00, the same rule mttrTiesToEven checks with other counts.
    QVERIFY(form->HTMLabel2->htmlText().contains(QStringLiteral("<b>MTTR:</b> 00:22:30<br>")));
    QVERIFY(form->HTMLabel2->htmlText().endsWith(QStringLiteral("<b>MTBF:</b> 04:00:00")));
    // Reject recovery: 200 rejects × the 2 s default cycle = 400 s = 00:06:40.
    QVERIFY(form->HTMLabel4->htmlText().endsWith(
        QStringLiteral("Czas odtworzenia braków:<ind=\"250\"><font color=\"clred\">00:06:40")));

    const auto oee = defaultCalculation();
    // HTMLabel1 holds the three component texts of the calculation, each followed by a line break.
    QCOMPARE(form->HTMLabel1->htmlText(),
        oee->info.CzasOperacyjnySkladnikiHTML + QStringLiteral("<br>") + oee->info.DostepnoscSkladnikiHTML
            + QStringLiteral("<br>") + oee->info.WykorzystanieSkladnikiHTML + QStringLiteral("<br>"));
    // The dial holds the OEE value itself, and its text shows it with three integer digits and a
    // decimal comma.
    QCOMPARE(form->AdvSmoothGauge1->value(), double { oee->dWy.OEE });
    QCOMPARE(form->AdvSmoothGauge1->valueText(), QStringLiteral("068,22"));

    // Field tooltips show minutes as HH:mm:ss: 480 → 08:00:00, 15 → 00:15:00; SpinEdit4 gets none.
    QCOMPARE(form->SpinEdit1->toolTip(), QStringLiteral("08:00:00"));
    QCOMPARE(form->SpinEdit9->toolTip(), QStringLiteral("00:15:00"));
    QVERIFY(form->SpinEdit4->toolTip().isEmpty());

    // The picture is cleared to white with a black line along x = 1 and y = 1.
    const QImage shown = picture();
    QCOMPARE(shown.size(), QSize(943, 316));
    QCOMPARE(shown.pixel(0, 200) & 0xFFFFFF, white);
    QCOMPARE(shown.pixel(1, 200) & 0xFFFFFF, black);
    QCOMPARE(shown.pixel(2, 200) & 0xFFFFFF, white);
    QCOMPARE(shown.pixel(800, 0) & 0xFFFFFF, white);
    QCOMPARE(shown.pixel(800, 1) & 0xFFFFFF, black);
    QCOMPARE(shown.pixel(942, 315) & 0xFFFFFF, white);
    // At x = 30 the chart shows five bars below the line at y = 1.
    QCOMPARE(rowsText(paintedRows(shown, 30)), QStringLiteral("10-26,30-54,58-82,86-110,114-138"));

    // The same chart drawn apart, with the time-base label of the ordered time.
    platform::TBitmap reference;
    reference.SetSize(943, 316);
    // The rectangle reaches far past the 943×316 bitmap, so only its top and left edges show, as
    // the lines at x = 1 and y = 1 checked above.
    reference.Canvas().Rectangle(1, 1, 1300, 1300);
    TOEEChart chart;
    chart.bar_width = 650;
    chart.bar_height = 25;
    chart.bar_o = 3;
    chart.draw_oee_label = false;
    chart.full_name = true;
    chart.SetValues(oee->dWy.CzasOperacyjnyProcent, oee->dWy.DostepnoscProcent, oee->dWy.WykorzystanieProcent,
        oee->dWy.JakoscProcent, oee->dWy.OEE);
    chart.z_label = QStringLiteral("czas zamówiony 08:00:00");
    chart.DrawOEE(reference.Canvas(), 20, 10);
    // Pixel-for-pixel equality: the window's picture is exactly this drawing at (20, 10).
    QVERIFY(shown == reference.image());

    // And the control shows its picture on screen.
    QTRY_VERIFY(form->Image1->grab().toImage().convertToFormat(shown.format()) == shown);
}

// Notes, at the first paint of each widget watched, whether the window's first results were
// worked out by then.
class FirstPaints : public QObject {
public:
    // Keeps a reference to the window, so the filter must not outlive it.
    explicit FirstPaints(const TForm1& form)
        : form_(form)
    {
    }

    // Only the first paint of each watched object counts; the filter returns false so painting
    // goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_.contains(watched)) {
            seen_.insert(watched, form_.isFirstActivationDone());
            // One paint before the results are ready makes this false for good.
            resultsAtPaint_ = resultsAtPaint_ && form_.isFirstActivationDone();
        }
        return false;
    }

    // How many distinct watched objects have painted at least once.
    int painted() const { return static_cast<int>(seen_.size()); }
    bool resultsAtEveryFirstPaint() const { return resultsAtPaint_; }

private:
    const TForm1& form_;
    QHash<QObject*, bool> seen_;
    bool resultsAtPaint_ = true;
};

void TestMainWindow::firstPaintShowsResults()
{
    // Without activation by a window manager, too.
    TForm1 fresh;
    FirstPaints paints(fresh);
    for (QWidget* w :
        std::initializer_list<QWidget*> { &fresh, fresh.Image1, fresh.HTMLabel1, fresh.Label12, fresh.AdvSmoothGauge1 })
        w->installEventFilter(&paints);
    fresh.show();
    // Checked right after show() returns, before any event loop, so the results are worked out
    // while showing.
    QVERIFY(fresh.isFirstActivationDone());
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    // Five is the number of widgets given the filter above.
    QTRY_COMPARE(paints.painted(), 5);
    QVERIFY(paints.resultsAtEveryFirstPaint());
    QCOMPARE(fresh.Label12->text(), defaultsLine);
}

// The chart and the dial a second thread draws while the window is built are the ones
// the first recalculation shows: the window starts with the inputs and dial they are drawn
// from, and the picture shown is the chart of those inputs, to the pixel.
void TestMainWindow::firstFrameDrawnAheadIsTheFirstRecalculations()
{
    TForm1 fresh;
    recalculation::Inputs read = fresh.inputs();
    // The cycle text is cleared so the comparison covers the other inputs only.
    read.cycleText.clear();
    QVERIFY(read == firstframe::startupInputs());
    // The dials are compared field by field through tuples of the listed face fields.
    const platform::TGaugeFace dial = fresh.AdvSmoothGauge1->face(), drawn = firstframe::oeeDial();
    QCOMPARE(std::tuple(dial.minimum, dial.maximum, dial.value, dial.dialText, dial.valueFormat.text(),
                 dial.thresholdCenter, dial.thresholdEnd, dial.zoneLow, dial.zoneHigh),
        std::tuple(drawn.minimum, drawn.maximum, drawn.value, drawn.dialText, drawn.valueFormat.text(),
            drawn.thresholdCenter, drawn.thresholdEnd, drawn.zoneLow, drawn.zoneHigh));

    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    TEfektOEE oee;
    // The same steps the window takes: calculate from its inputs, then build the chart for its
    // ordered time.
    recalculation::calculate(oee, fresh.inputs());
    const TOEEChart shown = recalculation::chartOf(oee, fresh.inputs().times().ordered, false);
    QVERIFY(shown == firstframe::startupChart());
    platform::TBitmap direct;
    direct.SetSize(fresh.Image1->width(), fresh.Image1->height());
    // chartDrawing gives a callable that paints the chart onto the canvas it is handed.
    firstframe::chartDrawing(shown)(direct.Canvas());
    QCOMPARE(fresh.Image1->Picture()->image(), direct.image());
}

void TestMainWindow::labelFitsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::function<void(QLabel&)>>("setUp");
    // Rows that need no extra set-up use this no-op.
    const auto none = [](QLabel&) {};
    QTest::newRow("plain") << u"Ilość wyprodukowana i opis cyklu"_qs << std::function<void(QLabel&)>(none);
    QTest::newRow("right-aligned") << u"Postoje planowane"_qs << std::function<void(QLabel&)>([](QLabel& l) {
        l.setAlignment(Qt::AlignRight | Qt::AlignTop);
    });
    QTest::newRow("two lines") << u"Niespójność danych\r\nsuma czasów [ 08:01:00 ]"_qs
                               << std::function<void(QLabel&)>(none);
    QTest::newRow("tab") << u"Ilość\tbraków"_qs << std::function<void(QLabel&)>(none);
    QTest::newRow("rich text") << u"<b>MTTR:</b> 00:22:30"_qs << std::function<void(QLabel&)>(none);
    QTest::newRow("word wrap") << u"Zaplanowany, całkowity czas produkcji"_qs
                               << std::function<void(QLabel&)>([](QLabel& l) { l.setWordWrap(true); });
    QTest::newRow("frame") << u"Awarie"_qs << std::function<void(QLabel&)>([](QLabel& l) {
        l.setFrameStyle(QFrame::Box | QFrame::Plain);
    });
    QTest::newRow("margin") << u"Awarie"_qs << std::function<void(QLabel&)>([](QLabel& l) { l.setMargin(3); });
    QTest::newRow("indent") << u"Awarie"_qs << std::function<void(QLabel&)>([](QLabel& l) { l.setIndent(7); });
    // The buddy makes the & count as a shortcut marker, which changes how the text is measured.
    QTest::newRow("shortcut") << u"&Awarie"_qs
                              << std::function<void(QLabel&)>([](QLabel& l) { l.setBuddy(l.parentWidget()); });
}

void TestMainWindow::labelFitsItsText()
{
    QFETCH(QString, text);
    QFETCH(std::function<void(QLabel&)>, setUp);
    // Twins, one sized by QLabel itself, one by fitToText.
    QWidget host;
    QLabel adjusted(text, &host);
    QLabel fitted(text, &host);
    for (QLabel* l : { &adjusted, &fitted }) {
        l->setFont(QFont(QStringLiteral("Arial"), 12));
        setUp(*l);
    }
    adjusted.adjustSize();
    fitToText(fitted);
    // fitToText must give the same size QLabel's own adjustSize gives, for each text and set-up.
    QCOMPARE(fitted.size(), adjusted.size());
}

void TestMainWindow::reactivationDoesNotRecalculate()
{
    // The field being typed in keeps its text while the user is in another window.
    retype(form->SpinEdit7, QStringLiteral("-5"));
    // Set after the typing, so only a recalculation on reactivation could change it.
    form->Label12->setText(untouched);
    QWidget other;
    other.resize(200, 100);
    QVERIFY(showAndActivate(&other));
    QVERIFY(!form->isActiveWindow());
    QVERIFY(showAndActivate(form.get()));
    QCOMPARE(form->Label12->text(), untouched);
    QVERIFY(form->isFirstActivationDone());
    // Reactivation neither applies the range nor moves focus.
    QCOMPARE(form->SpinEdit7->text(), QStringLiteral("-5"));
    QVERIFY(form->SpinEdit7->hasFocus());
}

void TestMainWindow::consistencyLine_data()
{
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("line");
    // Worked cases: working 300 + 120 other minutes = 420 of 480, an hour unaccounted; 360 + 120 =
    // 480 exactly; 361 + 120 = 481 minutes = 08:01:00, over the ordered time.
    QTest::newRow("working 300 min: an hour unaccounted") << "300" << defaultsLine;
    QTest::newRow("working 360 min: times add up") << "360"
                                                   << "----";
    QTest::newRow("working 361 min: sum beyond ordered time")
        << "361"
        << "Niespójność danych\r\nsuma czasów [ 08:01:00 ] > czasu zamówionego [ 08:00:00 ] !";
}

void TestMainWindow::consistencyLine()
{
    QFETCH(QString, working);
    QFETCH(QString, line);
    retype(form->SpinEdit7, working);
    QCOMPARE(form->Label12->text(), line);
    // The field's tooltip is its minutes as HH:mm:ss, e.g. 361 → 06:01:00.
    QCOMPARE(form->SpinEdit7->toolTip(), QTime(0, 0).addSecs(working.toInt() * 60).toString(u"HH:mm:ss"));
    // The label shows every line of its text in full.
    const QFontMetrics metrics(form->Label12->font());
    // One font height per line, the line count being the '\n' count plus one: the inconsistency
    // text is two lines high.
    QCOMPARE(form->Label12->height(), metrics.height() * (line.count(u'\n') + 1));
    QCOMPARE(form->Label12->size(), form->Label12->sizeHint());
    // The label is split on "\r\n", and each of its lines fits its width.
    for (const QString& part : line.split(QStringLiteral("\r\n")))
        QVERIFY(form->Label12->width() >= metrics.horizontalAdvance(part));
}

void TestMainWindow::emptiedFieldGuard_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("guarded");
    for (const char* name : { "SpinEdit1", "SpinEdit2", "SpinEdit3", "SpinEdit4", "SpinEdit5", "SpinEdit6", "SpinEdit7",
             "SpinEdit8", "SpinEdit9", "SpinEdit11" })
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // Emptying the pieces-per-cycle field still recalculates, unlike every other field listed.
    QTest::newRow("SpinEdit10 (pieces per cycle)") << "SpinEdit10" << false;
}

void TestMainWindow::emptiedFieldGuard()
{
    QFETCH(QString, field);
    QFETCH(bool, guarded);
    auto* edit = form->findChild<platform::TSpinEdit*>(field);
    QVERIFY(edit);
    // Sentinels in three outputs and a copy of the picture show whether emptying the field
    // recalculated.
    form->Label12->setText(untouched);
    form->HTMLabel2->setHtmlText(untouched);
    form->SpinEdit9->setHint(untouched);
    const QImage before = picture();

    retype(edit, QString());
    QCOMPARE(edit->text(), QString());
    // A guarded field, once emptied, changes nothing; the first typed digit recalculates.
    if (guarded) {
        QCOMPARE(form->Label12->text(), untouched);
        QCOMPARE(form->HTMLabel2->htmlText(), untouched);
        QCOMPARE(form->SpinEdit9->toolTip(), untouched);
        QVERIFY(picture() == before);
        QTest::keyClicks(edit, QStringLiteral("5"));
        QVERIFY(form->Label12->text() != untouched);
    } else {
        // The unguarded field recalculates on emptying, back to the default line.
        QCOMPARE(form->Label12->text(), defaultsLine);
    }
    // Either way, the outputs have been recalculated by the end of the test.
    QVERIFY(form->HTMLabel2->htmlText() != untouched);
    QVERIFY(form->SpinEdit9->toolTip() != untouched);
}

void TestMainWindow::cycleTimeWaitsForAnotherChange()
{
    form->Label12->setText(untouched);
    // Changing the cycle time alone does not recalculate, even after leaving the field with Tab.
    retype(form->AdvSpinEdit1, QStringLiteral("3"));
    leaveWithTab(form->AdvSpinEdit1);
    QCOMPARE(form->AdvSpinEdit1->value(), 3.0);
    QCOMPARE(form->Label12->text(), untouched);
    // Recovery still uses the old 2 s cycle: 200 × 2 = 400 s.
    QVERIFY(form->HTMLabel4->htmlText().endsWith(QStringLiteral("00:06:40")));

    // Pieces per cycle feeds no result, but its change recalculates with the new cycle.
    retype(form->SpinEdit10, QStringLiteral("4"));
    QCOMPARE(form->Label12->text(), defaultsLine);
    QVERIFY(form->HTMLabel4->htmlText().endsWith(QStringLiteral("00:10:00")));
}

void TestMainWindow::cycleTimeKeepsTwoDecimals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leaveBy");
    QTest::addColumn<QString>("shown");
    // Recovery is 200 rejects × the shown cycle, e.g. 2,35 × 200 = 470 s = 00:07:50.
    QTest::addColumn<QString>("recovery"); // of 200 rejects
    QTest::newRow("2,345 left with Tab") << "2,345" << int(Qt::Key_Tab) << "2,35"
                                         << "00:07:50";
    QTest::newRow("2,344 confirmed with Enter") << "2,344" << int(Qt::Key_Return) << "2,34"
                                                << "00:07:48";
    // A point is accepted as the decimal separator too, and the text is shown back with a comma.
    QTest::newRow("a point is read too") << "1.999" << int(Qt::Key_Tab) << "2,00"
                                         << "00:06:40";
    QTest::newRow("whole seconds get their decimals") << "3" << int(Qt::Key_Return) << "3,00"
                                                      << "00:10:00";
    // Below the field's range, so the shown value is 0,10: 0,10 × 200 = 20 s.
    QTest::newRow("below the range") << "0,004" << int(Qt::Key_Tab) << "0,10"
                                     << "00:00:20";
}

// What the field shows after the typing is done is what every read returns.
void TestMainWindow::cycleTimeKeepsTwoDecimals()
{
    QFETCH(QString, typed);
    QFETCH(int, leaveBy);
    QFETCH(QString, shown);
    QFETCH(QString, recovery);
    platform::TAdvSpinEdit* cycle = form->AdvSpinEdit1;
    retype(cycle, typed);
    // Until the field is left, it keeps the typed text, unrounded.
    QCOMPARE(cycle->text(), typed);
    QTest::keyClick(cycle, Qt::Key(leaveBy));
    QCOMPARE(cycle->text(), shown);
    // The comma becomes a point and the C locale parses it, so the expected value does not depend
    // on the Polish default.
    QCOMPARE(cycle->value(), QLocale::c().toDouble(QString(shown).replace(u',', u'.')));
    // Changing pieces per cycle triggers the recalculation, since a cycle-time change alone waits.
    retype(form->SpinEdit10, QStringLiteral("2"));
    QVERIFY2(form->HTMLabel4->htmlText().endsWith(recovery), qPrintable(form->HTMLabel4->htmlText()));
}

void TestMainWindow::classificationRecalculates()
{
    const QString aboveNorm = form->HTMLabel1->htmlText();
    QVERIFY(aboveNorm.contains(QStringLiteral("PonadNormatywny")));
    form->HTMLComboBox1->setFocus(Qt::TabFocusReason);
    // Up arrow moves the focused combo box from the default entry to index 1.
    QTest::keyClick(form->HTMLComboBox1, Qt::Key_Up);
    QCOMPARE(form->HTMLComboBox1->itemIndex(), 1);
    QVERIFY(form->HTMLabel1->htmlText() != aboveNorm);
    QVERIFY(!form->HTMLabel1->htmlText().contains(QStringLiteral("PonadNormatywny")));
}

void TestMainWindow::breakdownCountReadAsZero_data()
{
    QTest::addColumn<QString>("breakdownMinutes");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("mttrAtOne");
    QTest::newRow("breakdown time 45 min: division by zero")
        << "45" << platform::TApplication::reportText(platform::EZeroDivide()) << "00:45:00";
    QTest::newRow("no breakdown time: invalid operation")
        << "0" << platform::TApplication::reportText(platform::EInvalidOp()) << "00:00:00";
}

void TestMainWindow::breakdownCountReadAsZero()
{
    QFETCH(QString, breakdownMinutes);
    QFETCH(QString, report);
    QFETCH(QString, mttrAtOne);
    // The count is emptied after setting the time, and an emptied field does not recalculate.
    retype(form->SpinEdit6, breakdownMinutes);
    retype(form->SpinEdit11, QString());

    // Sentinels in every output and one marked pixel show which outputs the failing run rewrote.
    for (platform::THTMLabel* l : { form->HTMLabel1, form->HTMLabel2, form->HTMLabel4 })
        l->setHtmlText(untouched);
    form->Label12->setText(untouched);
    form->AdvSmoothGauge1->setValue(-5);
    form->Image1->Canvas().SetPixels(30, 15, 0x123456);

    // Typing 0 recalculates with a breakdown count of zero, which yields exactly one report.
    QTest::keyClicks(form->SpinEdit11, QStringLiteral("0"));
    QCOMPARE(messages, QStringList { report });
    messages.clear();
    // The outputs before the failing step are rewritten: the consistency line, HTMLabel1, the dial
    // and the picture.
    QVERIFY(form->Label12->text().startsWith(QStringLiteral("Czas nieozanczony")));
    QVERIFY(form->HTMLabel1->htmlText() != untouched);
    QVERIFY(form->AdvSmoothGauge1->value() > 0);
    QVERIFY(form->Image1->Canvas().Pixels(30, 15) != 0x123456);
    // HTMLabel2 and HTMLabel4 keep their sentinels: the run stopped at the failure.
    QCOMPARE(form->HTMLabel2->htmlText(), untouched);
    QCOMPARE(form->HTMLabel4->htmlText(), untouched);

    // Leaving the field applies its minimum of 1, and that change recalculates.
    leaveWithTab(form->SpinEdit11);
    QCOMPARE(form->SpinEdit11->text(), QStringLiteral("1"));
    QCOMPARE(form->HTMLabel2->htmlText(),
        QStringLiteral("średni czas awarii:<br>  <b>MTTR:</b> ") + mttrAtOne
            + QStringLiteral("<br><br>średni czas między awariami:<br>  <b>MTBF:</b> 08:00:00"));
    QVERIFY(form->HTMLabel4->htmlText().startsWith(QStringLiteral("Czas Operacyjny:")));
}

// The program's real box: while it is up the field keeps the 0 the user typed, so the
// texts the failed run left alone stay as they were.
void TestMainWindow::errorBoxKeepsTheTypedCount()
{
    // The watchdog closes the real box this test raises, and this flag lets cleanup accept it.
    modalsExpected = true;
    // Routes reports to the program's message box for this test's scope only.
    const platform::ScopedMessageHandler realBox(platform::ShowMessageBox);
    retype(form->SpinEdit11, QString());
    form->HTMLabel2->setHtmlText(untouched);
    QTest::keyClicks(form->SpinEdit11, QStringLiteral("0"));
    // Exactly one box, carrying the zero-division report.
    QCOMPARE(modalsSeen,
        QStringList { QStringLiteral("QMessageBox: ") + platform::TApplication::reportText(platform::EZeroDivide()) });
    // The field still shows the 0 it was given, not its minimum.
    QCOMPARE(form->SpinEdit11->text(), QStringLiteral("0"));
    QCOMPARE(form->HTMLabel2->htmlText(), untouched);
}

void TestMainWindow::mttrTiesToEven_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("mttr");
    QTest::addColumn<QString>("mtbf");
    // With one breakdown minute (60 s), MTTR = 60 s / count, rounded half to even, and MTBF = 480
    // minutes / count: 480 / 8 = 60 min → 01:00:00, 480 / 24 = 20 min, 480 / 40 = 12 min, 480 /
    // 120 = 4 min.
    QTest::newRow("60 s / 8 = 7.5 s rounds up to even 8") << "8"
                                                          << "00:00:08"
                                                          << "01:00:00";
    QTest::newRow("60 s / 24 = 2.5 s rounds down to even 2") << "24"
                                                             << "00:00:02"
                                                             << "00:20:00";
    QTest::newRow("60 s / 40 = 1.5 s rounds up to even 2") << "40"
                                                           << "00:00:02"
                                                           << "00:12:00";
    QTest::newRow("60 s / 120 = 0.5 s rounds down to 0") << "120"
                                                         << "00:00:00"
                                                         << "00:04:00";
}

void TestMainWindow::mttrTiesToEven()
{
    QFETCH(QString, count);
    QFETCH(QString, mttr);
    QFETCH(QString, mtbf);
    // One minute of breakdowns, so MTTR is 60 s split over the count.
    retype(form->SpinEdit6, QStringLiteral("1"));
    retype(form->SpinEdit11, count);
    QVERIFY2(form->HTMLabel2->htmlText().contains(QStringLiteral("<b>MTTR:</b> ") + mttr + QStringLiteral("<br>")),
        qPrintable(form->HTMLabel2->htmlText()));
    QVERIFY(form->HTMLabel2->htmlText().endsWith(QStringLiteral("<b>MTBF:</b> ") + mtbf));
}

void TestMainWindow::checkBoxSwitchesChartRows()
{
    const QString fiveRows = QStringLiteral("10-26,30-54,58-82,86-110,114-138");
    QCOMPARE(rowsText(paintedRows(picture(), 30)), fiveRows);

    // (40, 8) lies inside the check box's 249×17 area.
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(40, 8));
    QVERIFY(form->CheckBox1->isChecked());
    // Checked, the chart shows three taller bars of 30 pixels each instead of five.
    QCOMPARE(rowsText(paintedRows(picture(), 30)), QStringLiteral("10-39,45-74,80-109"));
    // The availability row starts at full length: its background reaches x = 20 + 650.
    QVERIFY((picture().pixel(669, 25) & 0xFFFFFF) != white);

    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(40, 8));
    QVERIFY(!form->CheckBox1->isChecked());
    // Unchecking brings back the five-bar layout exactly.
    QCOMPARE(rowsText(paintedRows(picture(), 30)), fiveRows);
}

void TestMainWindow::rangeAppliedOnFocusLoss_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clamped");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("whileTyped");
    QTest::addColumn<QString>("afterLeaving");
    // Rejects row: 99999999 × 2 s = 199999998 s = 2314 days 19:33:18; clamped to 9999999, × 2 s =
    // 19999998 s = 231 days 11:33:18.
    QTest::newRow("rejects above the maximum") << "SpinEdit8"
                                               << "99999999"
                                               << "9999999"
                                               << "HTMLabel4"
                                               << "2314D 19:33:18"
                                               << "231D 11:33:18";
    // Working-time row: the unaccounted time is 480 − 120 − (−5) = 365 min = 06:05:00 while typed,
    // and 480 − 120 − 0 = 360 min = 06:00:00 once clamped.
    QTest::newRow("working time below the minimum") << "SpinEdit7"
                                                    << "-5"
                                                    << "0"
                                                    << "Label12"
                                                    << "06:05:00"
                                                    << "06:00:00";
}

void TestMainWindow::rangeAppliedOnFocusLoss()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, clamped);
    QFETCH(QString, output);
    QFETCH(QString, whileTyped);
    QFETCH(QString, afterLeaving);
    auto* edit = form->findChild<platform::TSpinEdit*>(field);
    QVERIFY(edit);
    retype(edit, typed);
    QCOMPARE(edit->text(), typed);
    // While the field keeps the out-of-range text, outputs already use it unclamped; this->output
    // is needed because the local QString output hides the member.
    QVERIFY2(this->output(output).endsWith(whileTyped), qPrintable(this->output(output)));

    // Leaving the field applies the range, and the outputs follow the clamped value.
    leaveWithTab(edit);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), clamped);
    QVERIFY2(this->output(output).endsWith(afterLeaving), qPrintable(this->output(output)));
}

void TestMainWindow::popupOnLeftPressOnly()
{
    // The sentinel and the texts of all spin fields let unchanged() notice any recalculation or
    // edit.
    form->Label12->setText(untouched);
    QStringList fields;
    for (const auto* edit : form->findChildren<platform::SpinEditBase*>())
        fields << edit->text();
    const auto unchanged = [&] {
        QStringList now;
        for (const auto* edit : form->findChildren<platform::SpinEditBase*>())
            now << edit->text();
        return now == fields && form->Label12->text() == untouched;
    };
    platform::TXiButton* button = form->XiButton11;

    // A right click, Space and Return must not open the menu: only a left press does.
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(10, 12));
    form->XiButton11->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QVERIFY(!form->PopupMenu1->isVisible());
    QVERIFY(QApplication::activePopupWidget() == nullptr);

    // A click: the press drops the menu at the pointer, the release over the menu's corner
    // chooses nothing.
    const QPoint at(10, 12);
    // The press opens the menu at the pointer; the release falls on the menu's corner and chooses
    // nothing.
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), form->PopupMenu1);
    // The menu's top-left corner is the pressed point in screen coordinates.
    QCOMPARE(form->PopupMenu1->geometry().topLeft(), button->mapToGlobal(at));
    QCOMPARE(form->PopupMenu1->actions().size(), 2);
    QCOMPARE(form->PopupMenu1->actions().at(0)->text(),
        QStringLiteral("Czas pracy na ilość przy aktualnej krotności i czasie cyklu"));
    QCOMPARE(form->PopupMenu1->actions().at(1)->text(),
        QStringLiteral("Czas pracy na czas cyklu przy aktualnej ilości i krotności"));

    // Escape closes the menu without choosing, so no field or text may change.
    QTest::keyClick(form->PopupMenu1, Qt::Key_Escape);
    QTRY_VERIFY(!form->PopupMenu1->isVisible());
    QVERIFY(unchanged());
}

void TestMainWindow::linksOpenTheMakersPages()
{
    // Centre of the first fragment with a link; (-1, -1) when there is none, which clicks outside
    // the label, so the count check fails.
    const auto linkPoint = [](const platform::markup::Layout& layout) {
        for (const auto& fragment : layout.fragments) {
            if (!fragment.href.isEmpty())
                return fragment.rect.center();
        }
        return QPoint(-1, -1);
    };
    QTest::mouseClick(form->HTMLabel3, Qt::LeftButton, {}, linkPoint(form->HTMLabel3->textLayout()));
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.at(0).toString().endsWith(QStringLiteral("/pliki/oee.pdf")));
    QVERIFY(opened.at(0).scheme().startsWith(QStringLiteral("http")));

    // Panel 3 of the status bar holds a link; the scan along its middle row finds the first x with
    // one.
    const QRect site = form->AdvOfficeStatusBar1->panelRect(3);
    QPoint onLink;
    for (int x = site.left(); x < site.right() && onLink.isNull(); ++x) {
        if (!form->AdvOfficeStatusBar1->linkAt({ x, site.center().y() }).isEmpty())
            onLink = { x + 2, site.center().y() };
    }
    QVERIFY(!onLink.isNull());
    QTest::mouseClick(form->AdvOfficeStatusBar1, Qt::LeftButton, {}, onLink);
    QCOMPARE(opened.size(), 2);
    // Both links point to the same host.
    QCOMPARE(opened.at(1).host(), opened.at(0).host());
}

void TestMainWindow::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    // Labels given width 150 keep that width; with width and height 0 the size is checked against
    // the size hint instead.
    QTest::addColumn<QRect>("rect"); // width and height 0: only the position is fixed
    const std::pair<const char*, QRect> rows[] = {
        { "SpinEdit1", { 336, 23, 77, 24 } },
        { "XiButton1", { 415, 23, 30, 24 } },
        { "SpinEdit2", { 196, 59, 77, 24 } },
        { "XiButton3", { 275, 59, 30, 24 } },
        { "SpinEdit3", { 196, 85, 77, 24 } },
        { "XiButton4", { 275, 85, 30, 24 } },
        { "SpinEdit5", { 196, 119, 77, 24 } },
        { "XiButton6", { 275, 119, 30, 24 } },
        { "SpinEdit6", { 196, 145, 77, 24 } },
        { "XiButton7", { 275, 145, 30, 24 } },
        { "SpinEdit7", { 196, 183, 77, 24 } },
        { "XiButton8", { 275, 183, 30, 24 } },
        { "SpinEdit8", { 196, 213, 77, 24 } },
        { "CheckBox1", { 14, 310, 249, 17 } },
        { "Image1", { 14, 333, 943, 316 } },
        { "HTMLComboBox1", { 348, 89, 289, 22 } },
        { "SpinEdit9", { 643, 87, 77, 24 } },
        { "XiButton10", { 723, 87, 30, 24 } },
        { "Shape2", { 348, 144, 365, 95 } },
        { "SpinEdit4", { 460, 179, 77, 24 } },
        { "SpinEdit10", { 619, 179, 50, 24 } },
        { "AdvSpinEdit1", { 619, 209, 77, 24 } },
        { "XiButton2", { 322, 174, 74, 24 } },
        { "XiButton11", { 322, 204, 74, 24 } },
        { "Shape1", { 778, 67, 179, 184 } },
        { "SpinEdit11", { 872, 75, 77, 24 } },
        { "AdvSmoothGauge1", { 778, 422, 179, 179 } },
        { "AdvOfficeStatusBar1", { 0, 658, 971, 19 } },
        { "Label1", { 14, 8, 0, 0 } },
        { "Label14", { 122, 10, 0, 0 } },
        { "Label2", { 16, 32, 0, 0 } },
        { "Label3", { 28, 66, 150, 0 } },
        { "Label4", { 28, 96, 150, 0 } },
        { "Label8", { 28, 126, 150, 0 } },
        { "Label9", { 28, 152, 150, 0 } },
        { "Label10", { 28, 196, 150, 0 } },
        { "Label11", { 28, 225, 150, 0 } },
        { "Label12", { 16, 268, 0, 0 } },
        { "Label6", { 348, 67, 0, 0 } },
        { "Label16", { 356, 147, 0, 0 } },
        { "Label5", { 428, 188, 0, 0 } },
        { "Label13", { 564, 188, 0, 0 } },
        { "Label7", { 412, 217, 0, 0 } },
        { "Label15", { 792, 84, 0, 0 } },
        { "HTMLabel3", { 681, 8, 0, 0 } },
        { "HTMLabel2", { 788, 123, 0, 0 } },
        { "HTMLabel4", { 28, 484, 0, 0 } },
        { "HTMLabel1", { 28, 580, 0, 0 } },
    };
    for (const auto& [name, rect] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << rect;
}

void TestMainWindow::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    // The client area is 971×677, the size every rect below is measured in.
    QCOMPARE(form->size(), QSize(971, 677));
    // Only direct children count, so a widget of the same name further down cannot match.
    const QWidget* w = form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->pos(), rect.topLeft());
    if (rect.width() > 0)
        QCOMPARE(w->width(), rect.width());
    if (rect.height() > 0)
        QCOMPARE(w->height(), rect.height());
    // Every control lies inside the window and shows its whole text.
    QVERIFY(form->rect().contains(w->geometry()));
    // Rows with no fixed height must be at least as large as their size hint, so their whole text
    // shows.
    if (rect.height() == 0)
        QVERIFY(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height());
    // A label is as high as its text and, unless its width is given, as wide.
    if (qobject_cast<const QLabel*>(w)) {
        QCOMPARE(w->height(), w->sizeHint().height());
        if (rect.width() == 0)
            QCOMPARE(w->width(), w->sizeHint().width());
    }
}

void TestMainWindow::tabOrder()
{
    // 25 names: SpinEdit1 appears again at the end, so the 24 Tab presses also check that the
    // order wraps around.
    const QStringList expected = { "SpinEdit1", "XiButton1", "XiButton2", "SpinEdit2", "HTMLComboBox1", "SpinEdit3",
        "SpinEdit5", "SpinEdit6", "SpinEdit7", "SpinEdit8", "XiButton3", "XiButton4", "XiButton6", "XiButton7",
        "XiButton8", "SpinEdit9", "XiButton10", "XiButton11", "SpinEdit4", "CheckBox1", "AdvSpinEdit1", "SpinEdit10",
        "AdvSmoothGauge1", "SpinEdit11", "SpinEdit1" };
    form->SpinEdit1->setFocus(Qt::TabFocusReason);
    QStringList visited { QApplication::focusWidget()->objectName() };
    for (int i = 1; i < expected.size(); ++i) {
        // Tab goes to whichever widget has focus now, exactly as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
}

void TestMainWindow::statusBarOnTheBottomEdge_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("enlarged") << QSize(1200, 820);
    QTest::newRow("narrower and lower") << QSize(600, 400);
    // The last row gives the window back its original size for later tests.
    QTest::newRow("back to the client area") << QSize(971, 677);
}

void TestMainWindow::statusBarOnTheBottomEdge()
{
    QFETCH(QSize, size);
    form->resize(size);
    QTRY_COMPARE(form->size(), size);
    // The status bar stays 19 pixels high, on the bottom edge and across the whole width, whatever
    // the size.
    QCOMPARE(form->AdvOfficeStatusBar1->geometry(), QRect(0, size.height() - 19, size.width(), 19));
    QVERIFY(form->AdvOfficeStatusBar1->isVisible());
    // Resizing leaves the other controls where they were, e.g. SpinEdit11.
    QCOMPARE(form->SpinEdit11->geometry(), QRect(872, 75, 77, 24));
    // Painted across the whole width, in its dark look.
    const QImage shot = form->grab().toImage();
    // Two pixels above the bottom, at the left, the middle and the right, the bar is darker than
    // gray 0x70.
    for (const int x : { 0, size.width() / 2, size.width() - 1 })
        QVERIFY2(qGray(shot.pixel(x, size.height() - 2)) < 0x70, qPrintable(QString::number(x)));
}

void TestMainWindow::captionAndTitle()
{
    // "<name of two words><48 blanks><maker line>" and the same with 3 blanks.
    const QRegularExpression caption(QStringLiteral("^(\\S+ \\S+) {48}(\\S.*\\S)$"));
    const QRegularExpression title(QStringLiteral("^(\\S+ \\S+) {3}(\\S.*\\S)$"));
    const QRegularExpressionMatch c = caption.match(form->windowTitle());
    const QRegularExpressionMatch t = title.match(platform::TApplication::title());
    QVERIFY2(c.hasMatch(), qPrintable(form->windowTitle()));
    QVERIFY2(t.hasMatch(), qPrintable(platform::TApplication::title()));
    // Qt would append a display name to every title bar; the title is not one.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // The caption and the application title share both the two-word name and the maker line.
    QCOMPARE(c.captured(1), t.captured(1));
    QCOMPARE(c.captured(2), t.captured(2));
    // The maker line is a name and a range of years.
    QVERIFY2(QRegularExpression(QStringLiteral("\\S+ \\d{4}-\\d{4}$")).match(c.captured(2)).hasMatch(),
        qPrintable(c.captured(2)));
}

void TestMainWindow::windowAtScreenScale_data()
{
    QTest::addColumn<double>("scale");
    for (const double scale : { 1.25, 1.5, 2.0, 3.0 })
        QTest::newRow(qPrintable(QString::number(scale))) << scale;
}

void TestMainWindow::windowAtScreenScale()
{
    QFETCH(double, scale);
    // At any other ratio the row is run again in a child process on a screen at this scale; only a
    // run at the scale itself compares pixels.
    if (form->devicePixelRatioF() != scale) {
        // The child runs this row and the controls' geometry on a screen at the scale.
        const auto failure = failureAtScreenScale(scale,
            { QStringLiteral("windowAtScreenScale:") + QString::fromLatin1(QTest::currentDataTag()),
                QStringLiteral("controlGeometry") });
        // An empty result means the child passed; otherwise its failure text is printed.
        QVERIFY2(!failure, failure ? failure->constData() : "");
        return;
    }
    QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab is the logical size times the scale, rounded: 971×677 at 1.25 gives 1213.75×846.25
    // → 1214×846.
    QCOMPARE(shot.size(), (QSizeF(form->size()) * scale).toSize());
    shot.setDevicePixelRatio(1); // painted on below in device pixels
    // When the variable names a directory, the grab is saved there for inspection.
    if (!qEnvironmentVariableIsEmpty("OEE_TEST_SAVE_LOOKS"))
        shot.save(qEnvironmentVariable("OEE_TEST_SAVE_LOOKS") + QStringLiteral("/window-at-%1.png").arg(scale));

    // The reference: what the painter-backed canvas and the dial's painting draw at the
    // scale where the widget lies in the window, over the background the window shows. The
    // parts that the widgets made after it (the texts over the chart) cover are left out.
    const auto reference = [&](const QWidget& w, const std::function<void(QPainter&)>& paint) {
        // The widget's whole device pixels; the crops below keep only these.
        const QRect pixels = devicePixelsOf(w, *form, scale);
        QImage shown = shot;
        QImage drawn(shot.size(), QImage::Format_RGB32);
        // The background is the window's colour at the widget's first pixel, as in the grab.
        drawn.fill(shot.pixel(pixels.topLeft()));
        QPainter painter(&drawn);
        // Scale first, then translate in logical units, so the painting lands where the widget
        // lies, in device pixels.
        painter.scale(scale, scale);
        painter.translate(w.mapTo(form.get(), QPoint(0, 0)));
        paint(painter);
        painter.end();
        const QObjectList& siblings = form->children();
        // Visible siblings later in the window's child list that overlap the widget are masked in
        // both images, widened by one pixel to cover their blended edges.
        for (qsizetype i = siblings.indexOf(&w) + 1; i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings[i]);
            if (!above || !above->isVisible() || !above->geometry().intersects(w.geometry()))
                continue;
            const QRect covered = QRectF(QPointF(above->pos()) * scale, QSizeF(above->size()) * scale)
                                      .toAlignedRect()
                                      .adjusted(-1, -1, 1, 1);
            for (QImage* image : { &shown, &drawn })
                QPainter(image).fillRect(covered, Qt::magenta);
        }
        return std::pair { shown.copy(pixels), drawn.copy(pixels) };
    };
    const auto oee = defaultCalculation();
    // The chart of the default inputs over 480 ordered minutes, the same chart the window shows at
    // start.
    const TOEEChart chart = recalculation::chartOf(*oee, 480 * 60, false);
    const auto [chartShown, chartDrawn] = reference(*form->Image1, [&](QPainter& painter) {
        // The same steps as the bitmap reference in firstActivationShowsDefaults: white
        // background, border lines, chart at (20, 10).
        painter.fillRect(form->Image1->rect(), Qt::white);
        platform::TCanvas canvas(painter, form->Image1->size());
        canvas.Rectangle(1, 1, 1300, 1300);
        chart.DrawOEE(canvas, 20, 10);
    });
    // No pixel of the window's chart may fall outside the one-pixel, 24-level tolerance of the
    // chart drawn at the scale.
    QCOMPARE(pixelsApart(chartShown, chartDrawn), 0);
    // The window's picture enlarged has none of the texts' edge shades: the comparison sees it.
    const QImage enlarged = form->Image1->Picture()->image().scaled(
        (QSizeF(form->Image1->size()) * scale).toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QVERIFY(pixelsApart(enlarged.copy(QRect(QPoint(0, 0), chartShown.size())), chartShown) > 1000);

    const platform::TAdvSmoothGauge& dial = *form->AdvSmoothGauge1;
    const auto [dialShown, dialDrawn]
        = reference(dial, [&](QPainter& painter) { platform::paintGauge(painter, dial.rect(), dial.face()); });
    QCOMPARE(pixelsApart(dialShown, dialDrawn), 0);
}

int main(int argc, char** argv)
{
    // An offscreen platform by default, so the tests run without a display; a platform set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application must exist before the test object and any widget it creates.
    platform::TApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
