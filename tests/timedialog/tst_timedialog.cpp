/*
 * Drives the time-entry dialog and the main window's solver controls through real mouse and
 * keyboard input, checking the dialog's layout and looks, its days/hours/minutes split, what each
 * way of closing writes back, and the errors the solvers report. Each test gets a fresh main
 * window from init, and cleanup fails it if any message was reported and not cleared. Work inside
 * the modal dialog goes through DialogDriver, which must exist before the click that opens the
 * dialog, because the click returns only once the dialog closes. A mark written into a result
 * label before acting shows afterwards whether anything recalculated. main picks the offscreen
 * platform unless one is set and makes Polish the default locale, which the comma decimals typed
 * in the rows, such as "2,00", are written for.
 */
#include "platform/Errors.h"
#include "platform/Message.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/ErrorHandler.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/SpinEdit.h"
#include "platform/gui/XiButton.h"
#include "ui/AbGradient.h"
#include "ui/UKP_DLL_D_TIMEC1.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

using platform::TSpinEdit;
using platform::TXiButton;

namespace {

// Acts on the time dialog from inside its modal loop: waits until it is the active modal
// window, runs the action once, and rejects a dialog the action left open, so that a
// faulty dialog fails the test instead of hanging it.
class DialogDriver {
public:
    using Action = std::function<void(TKP_DLL_D_TIMEC1&)>;

    // Polling starts at once, every 5 ms, and keeps running inside the nested modal loop the
    // opening click enters, which is how the action reaches a dialog the test code itself is
    // blocked behind.
    explicit DialogDriver(Action action)
        : action_(std::move(action))
    {
        // The lambda captures this, so the driver has to stay where it was built, on the test's
        // stack, until the modal loop has returned.
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
        // Until the action runs, this clock times the 5-second wait for a dialog to appear.
        clock_.start();
    }

    bool ran() const { return ran_; }
    bool leftOpen() const { return leftOpen_; }

private:
    // Works in two phases. Before the action, a time dialog as the active modal widget triggers
    // the action exactly once; with no dialog after 5 s the timer stops and ran() stays false.
    // After the action, a vanished dialog stops the timer, while one still up after 2 s is flagged
    // and rejected so the blocked test can continue and fail.
    void poll()
    {
        // Null when no modal widget is active or when it is some other kind of window.
        auto* dialog = qobject_cast<TKP_DLL_D_TIMEC1*>(QApplication::activeModalWidget());
        if (!ran_) {
            if (dialog) {
                ran_ = true;
                // Restarting here makes the 2-second limit count from the start of the action, not
                // from when the driver was built.
                clock_.restart();
                action_(*dialog);
            } else if (clock_.hasExpired(5000)) {
                timer_.stop();
            }
            // The close check waits for the next tick, so a dialog the action closed itself is
            // gone before leftOpen is decided.
            return;
        }
        if (!dialog) {
            timer_.stop();
        } else if (clock_.hasExpired(2000)) {
            leftOpen_ = true;
            // Rejecting ends the modal loop; without it a dialog that ignores the action would
            // hang the run.
            dialog->reject();
        }
    }

    Action action_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool ran_ = false;
    bool leftOpen_ = false;
};

// Every part starts at -1, so a Split that was never filled from a dialog cannot equal any
// expected split.
struct Split {
    int days = -1;
    int hours = -1;
    int minutes = -1;
    bool operator==(const Split&) const = default;
};

Split shownIn(const TKP_DLL_D_TIMEC1& d)
{
    // Reads days, hours and minutes from the dialog's three fields in that order, as the layout
    // rows name them.
    return { d.SpinEdit1->value(), d.SpinEdit2->value(), d.SpinEdit3->value() };
}

// QCOMPARE finds this overload for Split, so a failed comparison prints, for example, "0 d 8 h 0
// min" instead of raw bytes.
char* toString(const Split& s)
{
    return QTest::toString(QStringLiteral("%1 d %2 h %3 min").arg(s.days).arg(s.hours).arg(s.minutes));
}

// Select-all and Delete come before typing, so the text replaces the field's content instead of
// being added to it; an empty text leaves the field empty.
void typeOver(QWidget* field, const QString& text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// The system cursor is moved to the click point as well, so code reading the cursor position sees
// where the click happened; opensFromEachButton relies on this for where the dialog opens.
void clickAt(QWidget* w)
{
    QCursor::setPos(w->mapToGlobal(w->rect().center()));
    QTest::mouseClick(w, Qt::LeftButton);
}

// A dialog field's entry in a table row: the text to type, or this marker to leave it.
const QString keep = QStringLiteral("keep");

// WorkingTime is started by a plain button click, the other two through the popup menu; runSolver
// maps each one.
enum class Solver { WorkingTime, Quantity, CycleTime };

} // namespace

// Registering both types lets them be used as test-table columns.
Q_DECLARE_METATYPE(Solver)
Q_DECLARE_METATYPE(Split)

class TestTimeDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dialogLayout_data();
    void dialogLayout();
    void dialogLooks();
    void opensFromEachButton_data();
    void opensFromEachButton();
    void editsTheTime_data();
    void editsTheTime();
    void closingOtherwiseKeepsTheField_data();
    void closingOtherwiseKeepsTheField();
    void enterConfirms_data();
    void enterConfirms();
    void clearKeepsTheDialogOpen();
    void solvers_data();
    void solvers();
    void solverDivisionErrors_data();
    void solverDivisionErrors();

private:
    // Marks a result label, so that a later recalculation shows by overwriting the mark.
    void markResults();
    // True once anything has replaced the mark written by markResults.
    bool recalculated() const;
    // Every input field's text, in a fixed order.
    QStringList inputs() const;
    // Returns null for an unknown name; callers check before use.
    TSpinEdit* field(const QString& name) const;
    // Starts a solver as the user does: a click, or the menu dropped by the lower button.
    bool runSolver(Solver solver);

    // Rebuilt in every init and destroyed in cleanup, so no field values carry from one test row
    // to the next.
    std::unique_ptr<TForm1> form_;
    QStringList messages_;
    // Optional so the handler can be installed per test and removed before cleanup inspects the
    // recorded messages.
    std::optional<platform::ScopedMessageHandler> recorder_;
};

// The recorder is installed before the window is built, so messages raised while it is constructed
// are caught too. Waiting for activation and the first-activation flag lets anything done on the
// window's first activation finish before a test acts.
void TestTimeDialog::init()
{
    messages_.clear();
    recorder_.emplace([this](const QString& text) { messages_ << text; });
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QVERIFY(form_->isFirstActivationDone());
}

void TestTimeDialog::cleanup()
{
    // The window goes first while the recorder still runs, so messages from its teardown are
    // recorded; any message left over fails the test, joined with '|'.
    form_.reset();
    recorder_.reset();
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'|')));
}

void TestTimeDialog::markResults()
{
    form_->HTMLabel1->setHtmlText(QStringLiteral("mark"));
}

bool TestTimeDialog::recalculated() const
{
    return form_->HTMLabel1->htmlText() != QStringLiteral("mark");
}

QStringList TestTimeDialog::inputs() const
{
    QStringList texts;
    // Each entry is "name=text" in a fixed order, so two lists compare position by position and a
    // mismatch names the field involved.
    for (const TSpinEdit* s :
        { form_->SpinEdit1, form_->SpinEdit2, form_->SpinEdit3, form_->SpinEdit4, form_->SpinEdit5, form_->SpinEdit6,
            form_->SpinEdit7, form_->SpinEdit8, form_->SpinEdit9, form_->SpinEdit10, form_->SpinEdit11 })
        texts << s->objectName() + u'=' + s->text();
    // The cycle-time field is always the last entry; solvers overwrites expected.last() for that
    // reason.
    texts << QStringLiteral("AdvSpinEdit1=") + form_->AdvSpinEdit1->text();
    return texts;
}

TSpinEdit* TestTimeDialog::field(const QString& name) const
{
    return form_->findChild<TSpinEdit*>(name);
}

// Working time is a click on XiButton2. The other two press XiButton11 at (10,10), wait for
// PopupMenu1, click the chosen item, then release the button. Returns false when the menu never
// appears or never closes, which fails the calling test.
bool TestTimeDialog::runSolver(Solver solver)
{
    if (solver == Solver::WorkingTime) {
        clickAt(form_->XiButton2);
        return true;
    }
    QMenu* menu = form_->PopupMenu1;
    // The cursor is placed on the press point, as clickAt does for its clicks.
    QCursor::setPos(form_->XiButton11->mapToGlobal(QPoint(10, 10)));
    QTest::mousePress(form_->XiButton11, Qt::LeftButton, {}, QPoint(10, 10));
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return false;
    QAction* item = solver == Solver::Quantity ? form_->Czaspracynailoprzyaktualnejkrotnociiczasiecyklu1
                                               : form_->Czaspracynaczascykluprzyaktualnejilociikrotnoci1;
    const QPoint at = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    // The release comes after the item click, since the menu opens on press and the button is
    // still held down while the item is chosen.
    QTest::mouseRelease(form_->XiButton11, Qt::LeftButton, {}, QPoint(10, 10));
    // The solver's results are read only after the menu has closed.
    return QTest::qWaitFor([menu] { return !menu->isVisible(); });
}

void TestTimeDialog::dialogLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // Rectangles are in dialog coordinates; the gradient is inset by 2 on each side, inside the
    // black frame that dialogLooks checks, and 2 + 230 + 2 by 2 + 106 + 2 gives the dialog's size
    // of 234 by 110.
    QTest::newRow("gradient fills the client area less the frame") << "AbGradient1" << QRect(2, 2, 230, 106);
    QTest::newRow("days") << "SpinEdit1" << QRect(8, 24, 65, 26);
    QTest::newRow("hours") << "SpinEdit2" << QRect(80, 24, 65, 26);
    QTest::newRow("minutes") << "SpinEdit3" << QRect(152, 24, 65, 26);
    QTest::newRow("OK") << "XiButton1" << QRect(8, 70, 105, 30);
    QTest::newRow("clear") << "XiButton2" << QRect(200, 70, 17, 17);
}

void TestTimeDialog::dialogLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    // Built but never shown: only the geometry set at construction is compared.
    TKP_DLL_D_TIMEC1 dialog(form_.get());
    const auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), rect);
}

void TestTimeDialog::dialogLooks()
{
    TKP_DLL_D_TIMEC1 d(form_.get());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    QCOMPARE(d.windowTitle(), QStringLiteral("KP_DLL_D_TIMEC1"));
    QCOMPARE(d.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(d.size(), QSize(234, 110));
    QCOMPARE(d.font().family(), QStringLiteral("Arial"));
    QCOMPARE(d.font().pixelSize(), 12);
    // Both members begin at 0; clearKeepsTheDialogOpen reads wynik again after the clear button.
    QCOMPARE(d.start, 0);
    QCOMPARE(d.wynik, 0);

    const struct {
        TSpinEdit* field;
        int maximum;
    } ranges[] = { { d.SpinEdit1, 99999 }, { d.SpinEdit2, 9999 }, { d.SpinEdit3, 9999 } };
    for (const auto& r : ranges) {
        QCOMPARE(r.field->minValue(), 0);
        QCOMPARE(r.field->maxValue(), r.maximum);
        QCOMPARE(r.field->text(), QStringLiteral("0"));
        QVERIFY(r.field->isFlat());
        QCOMPARE(r.field->font().pixelSize(), 13);
    }

    // One label carries all three captions, spaced with runs of 18 and 11 spaces.
    QCOMPARE(d.Label1->text(),
        QStringLiteral("Dni") + QString(18, u' ') + QStringLiteral("Godzin") + QString(11, u' ')
            + QStringLiteral("Minut"));
    QCOMPARE(d.Label1->pos(), QPoint(8, 52));
    QVERIFY(!d.Label1->autoFillBackground());

    QCOMPARE(d.XiButton1->text(), QStringLiteral("OK"));
    QCOMPARE(d.XiButton1->font().pixelSize(), 15);
    QCOMPARE(d.XiButton1->colorScheme(), platform::TColorScheme::csNeoDesert);
    QVERIFY(d.XiButton1->drawFocusRect());
    QCOMPARE(d.XiButton2->text(), QStringLiteral("x"));
    QCOMPARE(d.XiButton2->colorScheme(), platform::TColorScheme::csNeoRose);
    // Neither button takes Tab focus, so Tab can only cycle the three fields, as checked next.
    for (const TXiButton* b : { d.XiButton1, d.XiButton2 })
        QVERIFY2(!(b->focusPolicy() & Qt::TabFocus), qPrintable(b->objectName()));
    // Tab goes round the three fields only.
    d.SpinEdit1->setFocus();
    QTRY_VERIFY(d.SpinEdit1->hasFocus());
    // Each Tab goes to whichever widget has focus now, so a field that swallows Tab stops the
    // cycle and the wait times out.
    for (TSpinEdit* next : { d.SpinEdit2, d.SpinEdit3, d.SpinEdit1 }) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY2(next->hasFocus(), qPrintable(next->objectName()));
    }

    // The glyph: a green check mark on a white square.
    const QImage glyph = d.XiButton1->glyph();
    // Pixels are counted instead of compared with a bitmap: of 256, more than 40 must be white and
    // more than 10 opaque and strongly green.
    QCOMPARE(glyph.size(), QSize(16, 16));
    int white = 0;
    int green = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QColor c = glyph.pixelColor(x, y);
            white += c == Qt::white;
            // Strongly green here means opaque with a green channel above twice both red and blue.
            green += c.alpha() == 255 && c.green() > 2 * c.red() && c.green() > 2 * c.blue();
        }
    QVERIFY2(white > 40, qPrintable(QString::number(white)));
    QVERIFY2(green > 10, qPrintable(QString::number(green)));

    QCOMPARE(d.AbGradient1->style(), TGradientStyle::gsHorizontal1);
    // The grab holds the whole window, so the points below test the outer two-pixel frame on all
    // four sides.
    const QImage shot = d.grab().toImage();
    QCOMPARE(shot.size(), QSize(234, 110));
    for (const QPoint frame : { QPoint(0, 0), QPoint(1, 1), QPoint(233, 109), QPoint(232, 108), QPoint(1, 60),
             QPoint(232, 60), QPoint(120, 1), QPoint(120, 108) })
        QCOMPARE(shot.pixelColor(frame), QColor(Qt::black));
    for (int x : { 2, 120, 231 }) {
        // Top row #FFFF80 at the left, middle and right columns shows the gradient runs top to
        // bottom and is constant across a row.
        QCOMPARE(shot.pixelColor(x, 2), QColor(0xFF, 0xFF, 0x80));
        // The last step is #D2D200 within the library's truncation.
        const QColor bottom = shot.pixelColor(x, 107);
        QVERIFY2(std::abs(bottom.red() - 0xD2) <= 1 && std::abs(bottom.green() - 0xD2) <= 1 && bottom.blue() <= 1,
            qPrintable(bottom.name()));
    }
}

void TestTimeDialog::opensFromEachButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fieldName");
    QTest::newRow("ordered time") << "XiButton1"
                                  << "SpinEdit1";
    QTest::newRow("planned stoppages") << "XiButton3"
                                       << "SpinEdit2";
    QTest::newRow("changeover") << "XiButton4"
                                << "SpinEdit3";
    QTest::newRow("unplanned stoppages") << "XiButton6"
                                         << "SpinEdit5";
    QTest::newRow("breakdowns") << "XiButton7"
                                << "SpinEdit6";
    QTest::newRow("effective working time") << "XiButton8"
                                            << "SpinEdit7";
    QTest::newRow("normative changeover") << "XiButton10"
                                          << "SpinEdit9";
}

void TestTimeDialog::opensFromEachButton()
{
    QFETCH(QString, button);
    QFETCH(QString, fieldName);
    TSpinEdit* s = field(fieldName);
    auto* b = form_->findChild<TXiButton*>(button);
    QVERIFY(s && b);
    // 125 minutes split as 0 d 2 h 5 min; typing 3 over the hours makes 3 × 60 + 5 = 185, so only
    // this field's entry in the expected list changes.
    s->setValue(125);
    QStringList expected = inputs();
    expected.replaceInStrings(fieldName + QStringLiteral("=125"), fieldName + QStringLiteral("=185"));
    markResults();

    Split shown;
    QPoint openedAt;
    bool modal = false;
    // A QPointer turns null when its object is deleted, so a null one after the click shows the
    // dialog was destroyed once it closed.
    QPointer<TKP_DLL_D_TIMEC1> seen;
    DialogDriver driver([&](TKP_DLL_D_TIMEC1& d) {
        seen = &d;
        shown = shownIn(d);
        openedAt = d.pos();
        modal = d.isModal();
        typeOver(d.SpinEdit2, QStringLiteral("3"));
        clickAt(d.XiButton1);
    });
    // Taken before the click so the dialog's position can be compared with the exact point
    // clicked.
    const QPoint pointer = b->mapToGlobal(b->rect().center());
    clickAt(b);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(shown, (Split { 0, 2, 5 }));
    QCOMPARE(openedAt, pointer);
    QVERIFY(modal);
    QVERIFY2(seen.isNull(), "the dialog outlives its use");
    QCOMPARE(inputs(), expected);
    QVERIFY(recalculated());
}

void TestTimeDialog::editsTheTime_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<Split>("shown");
    QTest::addColumn<QStringList>("typed"); // days, hours, minutes
    QTest::addColumn<int>("written");

    const QStringList none { keep, keep, keep };
    QTest::newRow("480 shows 8 hours and stays") << 480 << Split { 0, 8, 0 } << none << 480;
    QTest::newRow("1440 is one day") << 1440 << Split { 1, 0, 0 } << none << 1440;
    QTest::newRow("1439 is 23 hours 59 minutes") << 1439 << Split { 0, 23, 59 } << none << 1439;
    QTest::newRow("0 shows nothing") << 0 << Split { 0, 0, 0 } << none << 0;
    QTest::newRow("the maximum shows and stays") << 9999999 << Split { 6944, 10, 39 } << none << 9999999;
    QTest::newRow("1 day 2 hours 3 minutes") << 0 << Split { 0, 0, 0 } << QStringList { "1", "2", "3" } << 1563;
    QTest::newRow("30 hours and 90 minutes are summed")
        << 480 << Split { 0, 8, 0 } << QStringList { keep, "30", "90" } << 1890;
    QTest::newRow("a cleared field reads as 0") << 1563 << Split { 1, 2, 3 } << QStringList { "", keep, keep } << 123;
    QTest::newRow("a total above the maximum writes the maximum")
        << 480 << Split { 0, 8, 0 } << QStringList { "7000", keep, keep } << 9999999;
    // 24856 days pass 2^31 seconds; a wrapped sum would be negative and write 0.
    QTest::newRow("24856 days saturate instead of turning negative")
        << 0 << Split { 0, 0, 0 } << QStringList { "24856", keep, keep } << 9999999;
    // 49711 days and 8 hours wrap to 91904 seconds, which would write 1532.
    QTest::newRow("49711 days saturate instead of wrapping to a day")
        << 480 << Split { 0, 8, 0 } << QStringList { "49711", keep, keep } << 9999999;
    QTest::newRow("the largest entry saturates")
        << 0 << Split { 0, 0, 0 } << QStringList { "99999", "9999", "9999" } << 9999999;
}

// Sets the ordered-time field, opens the dialog from its button, records the split shown, types
// over the chosen fields and confirms. The field must show the written total, and the change
// signal and recalculation must happen only when that total differs from the initial value.
void TestTimeDialog::editsTheTime()
{
    QFETCH(int, initial);
    QFETCH(Split, shown);
    QFETCH(QStringList, typed);
    QFETCH(int, written);
    form_->SpinEdit1->setValue(initial);
    markResults();
    QSignalSpy changes(form_->SpinEdit1, &TSpinEdit::changed);

    Split seen;
    DialogDriver driver([&](TKP_DLL_D_TIMEC1& d) {
        seen = shownIn(d);
        TSpinEdit* fields[] = { d.SpinEdit1, d.SpinEdit2, d.SpinEdit3 };
        for (int i = 0; i < 3; ++i)
            if (typed[i] != keep)
                typeOver(fields[i], typed[i]);
        clickAt(d.XiButton1);
    });
    clickAt(form_->XiButton1);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(seen, shown);
    QCOMPARE(form_->SpinEdit1->text(), QString::number(written));
    // Writing back an unchanged value emits nothing, as the rows that keep all three fields show.
    QCOMPARE(changes.count(), written == initial ? 0 : 1);
    QCOMPARE(recalculated(), written != initial);
}

void TestTimeDialog::closingOtherwiseKeepsTheField_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("initial");
    QTest::newRow("close command") << false << 480;
    QTest::newRow("Escape key") << true << 480;
    QTest::newRow("close command on 0") << false << 0;
}

// Only "OK" writes: closing the dialog any other way keeps the field and recalculates nothing.
void TestTimeDialog::closingOtherwiseKeepsTheField()
{
    QFETCH(bool, escape);
    QFETCH(int, initial);
    form_->SpinEdit6->setValue(initial);
    markResults();
    QSignalSpy changes(form_->SpinEdit6, &TSpinEdit::changed);

    // Starting from 1 means a nullopt afterwards can only have come from GetTime.
    std::optional<std::int32_t> result = 1;
    DialogDriver driver([&](TKP_DLL_D_TIMEC1& d) {
        // A value is typed first so the check below shows the typed value being discarded, not
        // merely never entered.
        typeOver(d.SpinEdit1, QStringLiteral("2"));
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
    });
    clickAt(form_->XiButton7);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(form_->SpinEdit6->text(), QString::number(initial));
    QCOMPARE(changes.count(), 0);
    QVERIFY(!recalculated());

    // GetTime runs the modal loop itself, so this driver has to exist before the call.
    DialogDriver closer([](TKP_DLL_D_TIMEC1& d) { d.close(); });
    result = form_->GetTime(600);
    QVERIFY(closer.ran());
    QCOMPARE(result, std::nullopt);
}

void TestTimeDialog::enterConfirms_data()
{
    QTest::addColumn<int>("field"); // 0 days, 1 hours, 2 minutes
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("written");
    // 1 day typed over the shown 0 d 8 h 0 min gives 1440 + 480 = 1920.
    QTest::newRow("Enter in days") << 0 << "1" << int(Qt::Key_Return) << 1440 + 480;
    QTest::newRow("Enter in hours") << 1 << "30" << int(Qt::Key_Return) << 1800;
    QTest::newRow("keypad Enter in minutes") << 2 << "90" << int(Qt::Key_Enter) << 480 + 90;
    // Enter takes the field's range as leaving it for "OK" does: 12345 hours are 9999.
    QTest::newRow("Enter applies the field's range") << 1 << "12345" << int(Qt::Key_Return) << 9999 * 60;
}

void TestTimeDialog::enterConfirms()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, written);
    form_->SpinEdit1->setValue(480);
    markResults();

    DialogDriver driver([&](TKP_DLL_D_TIMEC1& d) {
        // The column picks the field: 0 days, 1 hours, 2 minutes.
        TSpinEdit* f = std::array { d.SpinEdit1, d.SpinEdit2, d.SpinEdit3 }[field];
        f->setFocus(Qt::TabFocusReason);
        typeOver(f, typed);
        // Keypad Enter is sent with the keypad modifier, as a physical keypad reports it.
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(f, Qt::Key(key), modifiers);
    });
    clickAt(form_->XiButton1);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(form_->SpinEdit1->text(), QString::number(written));
    QVERIFY(recalculated());
}

void TestTimeDialog::clearKeepsTheDialogOpen()
{
    // 1563 splits as 1 d 2 h 3 min; after the clear button all three are 0, and confirming writes
    // 0, a change that must recalculate.
    form_->SpinEdit3->setValue(1563);
    markResults();

    Split afterClear;
    bool stillOpen = false;
    int wynik = -1;
    DialogDriver driver([&](TKP_DLL_D_TIMEC1& d) {
        clickAt(d.XiButton2);
        // Lets any work the click posted run before the fields are read.
        QCoreApplication::processEvents();
        afterClear = shownIn(d);
        // Open means both visible and still the active modal widget, not merely not yet deleted.
        stillOpen = d.isVisible() && QApplication::activeModalWidget() == &d;
        wynik = d.wynik;
        clickAt(d.XiButton1);
    });
    clickAt(form_->XiButton4);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(afterClear, (Split { 0, 0, 0 }));
    QVERIFY(stillOpen);
    QCOMPARE(wynik, 0);
    QCOMPARE(form_->SpinEdit3->text(), QStringLiteral("0"));
    QVERIFY(recalculated());
}

void TestTimeDialog::solvers_data()
{
    QTest::addColumn<Solver>("solver");
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("c");
    QTest::addColumn<int>("w");
    QTest::addColumn<double>("result");

    const auto W = Solver::WorkingTime;
    const auto Q = Solver::Quantity;
    const auto C = Solver::CycleTime;
    // The defaults agree with each other: 9000 pieces, 1 per cycle, 2 s a cycle give 18000 s = 300
    // minutes, so each solver reproduces its own input.
    QTest::newRow("defaults: working time stays 300") << W << 9000 << 1 << 2.0 << 300 << 300.0;
    QTest::newRow("defaults: quantity stays 9000") << Q << 9000 << 1 << 2.0 << 300 << 9000.0;
    QTest::newRow("defaults: cycle time stays 2.00") << C << 9000 << 1 << 2.0 << 300 << 2.0;
    QTest::newRow("9000 in fours take 75 minutes") << W << 9000 << 4 << 2.0 << 300 << 75.0;
    // 9001 / 2 = 4500.5 cycles go to 4500, × 2 s = 9000 s = 150 min; 9003 / 2 = 4501.5 go to 4502,
    // 9004 s, still 150 min: halves go to the even number.
    QTest::newRow("4500.5 cycles round to 4500") << W << 9001 << 2 << 2.0 << 300 << 150.0;
    QTest::newRow("4501.5 cycles round to 4502") << W << 9003 << 2 << 2.0 << 300 << 150.0;
    QTest::newRow("2.5 minutes round to 2") << W << 150 << 1 << 1.0 << 300 << 2.0;
    QTest::newRow("1.5 minutes round to 2") << W << 90 << 1 << 1.0 << 300 << 2.0;
    // 10 cycles of 1 s are 0.17 min, which rounds to 0 and is raised to 1; with no cycles the
    // result is 1 as well.
    QTest::newRow("10 seconds become 1 minute") << W << 10 << 1 << 1.0 << 300 << 1.0;
    QTest::newRow("no cycles become 1 minute") << W << 0 << 1 << 2.0 << 300 << 1.0;
    QTest::newRow("working time clamps at the maximum") << W << 9999999 << 1 << 999999.0 << 300 << 9999999.0;
    // 300 min × 60 / 2 s × 3 pieces per cycle = 27000.
    QTest::newRow("time per piece in single precision gives 27000") << Q << 9000 << 3 << 2.0 << 300 << 27000.0;
    QTest::newRow("quantity clamps at the maximum") << Q << 9000 << 1 << 0.1 << 9999999 << 9999999.0;
    QTest::newRow("cycles in single precision give 14.00") << C << 9000 << 7 << 2.0 << 300 << 14.0;
    // With w = 1 the cycle is 60 / 9000 ≈ 0.0067 s and the field shows 0.10; with q = 1 and w =
    // 9999999 it is 599999940 s and the field shows 999999.00.
    QTest::newRow("a cycle below the minimum shows 0.10") << C << 9000 << 1 << 2.0 << 1 << 0.1;
    QTest::newRow("a cycle above the maximum shows 999999.00") << C << 1 << 1 << 2.0 << 9999999 << 999999.0;
}

void TestTimeDialog::solvers()
{
    QFETCH(Solver, solver);
    QFETCH(int, q);
    QFETCH(int, k);
    QFETCH(double, c);
    QFETCH(int, w);
    QFETCH(double, result);
    // Inputs are set before the mark, so recalculations caused by setting them do not count.
    form_->SpinEdit4->setValue(q);
    form_->SpinEdit10->setValue(k);
    form_->AdvSpinEdit1->setValue(c);
    form_->SpinEdit7->setValue(w);
    const QStringList before = inputs();
    markResults();

    QVERIFY(runSolver(solver));

    QStringList expected = before;
    bool changed = false;
    if (solver == Solver::CycleTime) {
        QCOMPARE(form_->AdvSpinEdit1->value(), result);
        changed = form_->AdvSpinEdit1->value() != c;
        // The expected entry takes the field's own text, so its decimal formatting is not written
        // into the test.
        expected.last() = QStringLiteral("AdvSpinEdit1=") + form_->AdvSpinEdit1->text();
    } else {
        TSpinEdit* target = solver == Solver::WorkingTime ? form_->SpinEdit7 : form_->SpinEdit4;
        QCOMPARE(target->value(), static_cast<int>(result));
        // Rows whose result equals the input expect no recalculation, since nothing changed.
        changed = target->value() != (solver == Solver::WorkingTime ? w : q);
        // The pattern is anchored at both ends, so only the target's entry is replaced and not one
        // whose name merely starts the same way.
        expected.replaceInStrings(
            QRegularExpression(QStringLiteral("^") + target->objectName() + QStringLiteral("=.*$")),
            target->objectName() + u'=' + target->text());
    }
    QCOMPARE(inputs(), expected);
    // The cycle time field has no change handler.
    QCOMPARE(recalculated(), changed && solver != Solver::CycleTime);
}

void TestTimeDialog::solverDivisionErrors_data()
{
    QTest::addColumn<Solver>("solver");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("k");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("w");
    QTest::addColumn<QString>("error");

    // Expected texts come from TApplication::reportText on each error type, so the rows do not fix
    // the message wording.
    const QString zeroDivide = platform::TApplication::reportText(platform::EZeroDivide());
    const QString invalid = platform::TApplication::reportText(platform::EInvalidOp());
    QTest::newRow("no pieces per cycle stop the working-time solver") << Solver::WorkingTime << "9000"
                                                                      << "0"
                                                                      << "2,00"
                                                                      << "300" << zeroDivide;
    QTest::newRow("no pieces per cycle stop the quantity solver") << Solver::Quantity << "9000"
                                                                  << "0"
                                                                  << "2,00"
                                                                  << "300" << zeroDivide;
    QTest::newRow("no pieces per cycle stop the cycle-time solver") << Solver::CycleTime << "9000"
                                                                    << "0"
                                                                    << "2,00"
                                                                    << "300" << zeroDivide;
    QTest::newRow("no quantity stops the cycle-time solver") << Solver::CycleTime << "0"
                                                             << "1"
                                                             << "2,00"
                                                             << "300" << zeroDivide;
    // 0 / 0 reports an invalid operation rather than a division by zero, as
    // breakdownCountZeroRaises checks for the breakdown text.
    QTest::newRow("no quantity and no pieces per cycle stop the cycle-time solver") << Solver::CycleTime << "0"
                                                                                    << "0"
                                                                                    << "2,00"
                                                                                    << "300" << invalid;
    QTest::newRow("a cycle time of 0 stops the quantity solver") << Solver::Quantity << "9000"
                                                                 << "1"
                                                                 << "0"
                                                                 << "300" << zeroDivide;
    // An emptied cycle-time field acts like 0 and gives the same division error.
    QTest::newRow("an emptied cycle time stops the quantity solver") << Solver::Quantity << "9000"
                                                                     << "1"
                                                                     << ""
                                                                     << "300" << zeroDivide;
}

void TestTimeDialog::solverDivisionErrors()
{
    QFETCH(Solver, solver);
    QFETCH(QString, q);
    QFETCH(QString, k);
    QFETCH(QString, c);
    QFETCH(QString, w);
    QFETCH(QString, error);
    // Typed as the user does; the cycle time is left last, still holding the focus.
    const std::pair<QWidget*, QString> entries[]
        = { { form_->SpinEdit4, q }, { form_->SpinEdit10, k }, { form_->SpinEdit7, w }, { form_->AdvSpinEdit1, c } };
    for (const auto& [widget, text] : entries) {
        widget->setFocus();
        typeOver(widget, text);
    }
    const QStringList before = inputs();
    markResults();

    QVERIFY(runSolver(solver));

    // Exactly one message is expected; clearing it keeps cleanup from failing on it.
    QCOMPARE(messages_, QStringList { error });
    messages_.clear();
    // After the error every field still holds what was typed and nothing was recalculated.
    QCOMPARE(inputs(), before);
    QVERIFY(!recalculated());
}

int main(int argc, char** argv)
{
    // A platform chosen in the environment is kept; otherwise offscreen lets the run work without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    // The default locale is set before any test runs, so fields read and show decimals with a
    // comma.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    TestTimeDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timedialog.moc"
