/*
 * Drives the platform widgets through QTest on a host window that init creates for each test and
 * cleanup destroys. Covered are the spin edits, the advanced spin edit, markup labels and combo
 * boxes, the smooth gauge, the status bar, the buttons and the shape. Tests press keys and mouse
 * buttons, spy on signals, and compare grabbed or on-screen images with expected colours or with
 * the same picture drawn afresh. Shell opening and message showing go to recorders while a test
 * runs. TestErrorHandler throws from slot handlers and checks the reported text and that the
 * widget keeps working.
 */
#include "tst_widgets.h"

#include "platform/Errors.h"
#include "platform/Message.h"
#include "platform/Shell.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/ErrorHandler.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/OfficeStatusBar.h"
#include "platform/gui/Shape.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "platform/gui/XiButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <cmath>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace platform;

namespace {

QFont arial(int pixels)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

// Pictures for a person to look at, next to the test program.
void saveLook(QWidget& widget, const QString& name)
{
    // Each picture goes to look-<name>.png beside the test program. The result of save is ignored,
    // so a failed save does not fail the test.
    widget.grab().save(QCoreApplication::applicationDirPath() + u"/look-"_qs + name + u".png"_qs);
}

// While the recorder lives, each URL handed to the shell open handler is appended to urls.
struct ShellRecorder {
    QList<QUrl> urls;
    ScopedShellOpenHandler scope { [this](const QUrl& url) {
        urls << url;
        return true;
    } };
};

struct MessageRecorder {
    QStringList texts;
    ScopedMessageHandler scope { [this](const QString& text) { texts << text; } };
};

// Colour families with loose bounds, so shading or antialiasing at a sampled pixel does not change
// the verdict.
bool isReddish(QColor c)
{
    return c.red() > 180 && c.green() < 110 && c.blue() < 110;
}
bool isYellowish(QColor c)
{
    return c.red() > 200 && c.green() > 160 && c.blue() < 90;
}
bool isGreenish(QColor c)
{
    return c.green() > 130 && c.red() < 110 && c.blue() < 130;
}

// Asks the widget's own style where the up or down button lies. Both steps are enabled so that
// neither rectangle depends on the current value.
QRect spinButtonRect(const QAbstractSpinBox& box, QStyle::SubControl which)
{
    QStyleOptionSpinBox option;
    option.initFrom(&box);
    option.subControls = QStyle::SC_All;
    option.frame = box.hasFrame();
    option.buttonSymbols = box.buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return box.style()->subControlRect(QStyle::CC_SpinBox, &option, which, &box);
}

// A minute field as the main window has it.
template <class Edit> Edit* addField(QWidget* host, QRect geometry)
{
    // Each field is flat and shown at once, because key and mouse tests need a visible widget.
    auto* edit = new Edit(host);
    edit->setGeometry(geometry);
    edit->setFlat(true);
    edit->show();
    return edit;
}

void focusAndWait(QWidget* widget)
{
    // Keys reach the focus widget only in an active window. The window is therefore activated and
    // awaited before focus is set and polled for.
    widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

void typeOver(QWidget* edit, const QString& text)
{
    // Ctrl+A then Delete empties the field before typing, so each key still goes through the
    // widget's own editing.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

void TestWidgets::initTestCase()
{
    // The Polish locale makes the decimal separator a comma, which texts such as 2,00 rely on.
    // cleanupTestCase returns to the C locale.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

void TestWidgets::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestWidgets::init()
{
    // Widgets parented to this host die with it in cleanup, so nothing carries over between tests.
    host_ = std::make_unique<QWidget>();
    host_->setFont(arial(12));
    host_->resize(640, 360);
    host_->setAutoFillBackground(true);
    host_->setPalette(QPalette(Qt::white));
    host_->show();
    // The host must be exposed before its widgets can be grabbed or take input.
    QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
}

void TestWidgets::cleanup()
{
    host_.reset();
}

void TestWidgets::spinEditReadsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("a number") << u"480"_qs << 480;
    // Text that is not a number reads as the range minimum, here 1. A number outside the range is
    // returned as it stands.
    QTest::newRow("empty reads the minimum") << QString() << 1;
    QTest::newRow("a lone sign reads the minimum") << u"-"_qs << 1;
    QTest::newRow("not a number reads the minimum") << u"1-2"_qs << 1;
    QTest::newRow("below the range is not clamped") << u"0"_qs << 0;
    QTest::newRow("negative") << u"-5"_qs << -5;
    QTest::newRow("above the range is not clamped") << u"12345678"_qs << 12345678;
    QTest::newRow("plus sign and blanks") << u" +7 "_qs << 7;
    // Numbers beyond the int range saturate to INT32_MAX or INT32_MIN instead of wrapping.
    QTest::newRow("beyond 32 bits saturates") << u"99999999999"_qs << INT32_MAX;
    QTest::newRow("beyond 64 bits saturates") << u"-99999999999999999999999"_qs << INT32_MIN;
    // Only ASCII digits make a number: other digit scripts read the minimum.
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662\u0663"_qs << 1;
    QTest::newRow("full-width digits") << u"\uFF11\uFF12\uFF13"_qs << 1;
    QTest::newRow("mixed scripts") << u"1\u0661"_qs << 1;
    // An embedded NUL makes the text not a number, so it reads as the minimum.
    QTest::newRow("NUL inside") << QStringLiteral("3") + QChar(0) + QStringLiteral("\\") << 1;
}

void TestWidgets::spinEditReadsItsText()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    TSpinEdit edit;
    edit.setRange(1, 9999999);
    edit.setText(text);
    QCOMPARE(edit.value(), value);
    // setText keeps the text exactly as given, even where value() differs from it.
    QCOMPARE(edit.text(), text);
}

void TestWidgets::spinEditSetValueClampsAndSignalsRealChanges()
{
    TSpinEdit edit;
    edit.setRange(0, 9999999);
    edit.setValue(480);
    QSignalSpy changed(&edit, &TSpinEdit::changed);
    // Setting the value it already has emits no changed.
    edit.setValue(480);
    QCOMPARE(changed.count(), 0);
    // Out-of-range values are clamped: 20000000 shows 9999999 and -3 shows 0. Together with
    // INT64_MAX these make the three changes counted.
    edit.setValue(20000000);
    QCOMPARE(edit.text(), u"9999999"_qs);
    edit.setValue(-3);
    QCOMPARE(edit.text(), u"0"_qs);
    // INT64_MAX also clamps to the maximum, so the argument is not cut down to int before the
    // range applies.
    edit.setValue(INT64_MAX);
    QCOMPARE(edit.text(), u"9999999"_qs);
    QCOMPARE(changed.count(), 3);

    TSpinEdit open; // equal limits leave the range open
    open.setValue(-123456789);
    QCOMPARE(open.value(), -123456789);
}

void TestWidgets::spinEditTypingSignalsEveryKeystroke()
{
    auto* edit = addField<TSpinEdit>(host_.get(), { 10, 10, 77, 24 });
    edit->setRange(0, 9999999);
    edit->setValue(480);
    focusAndWait(edit);
    QSignalSpy changed(edit, &TSpinEdit::changed);

    // End and two Backspaces drop "80" from 480, then typing 2 and 5 gives 425. That makes four
    // edits, each emitting changed once.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), u"4"_qs);
    QTest::keyClicks(edit, u"25"_qs);
    QCOMPARE(edit->text(), u"425"_qs);
    QCOMPARE(changed.count(), 4);

    // Letters, a point and a blank are refused, so neither the text nor the count changes.
    QTest::keyClicks(edit, u"a.x "_qs);
    QCOMPARE(edit->text(), u"425"_qs);
    QCOMPARE(changed.count(), 4);
}

void TestWidgets::spinEditStepsApplyTheRange()
{
    auto* edit = addField<TSpinEdit>(host_.get(), { 10, 10, 77, 24 });
    edit->setRange(1, 9999999);
    edit->setValue(2);
    focusAndWait(edit);
    QSignalSpy changed(edit, &TSpinEdit::changed);

    // Up adds one, and the down button located through the style subtracts one.
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), u"3"_qs);
    QTest::mouseClick(edit, Qt::LeftButton, {}, spinButtonRect(*edit, QStyle::SC_SpinBoxDown).center());
    QCOMPARE(edit->text(), u"2"_qs);
    QCOMPARE(changed.count(), 2);

    // After 0 is typed, below the minimum, Down goes to the minimum 1 and stays there.
    typeOver(edit, u"0"_qs);
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), u"1"_qs);
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), u"1"_qs);

    typeOver(edit, u"12345678"_qs);
    // From 12345678, above the maximum, the up button clamps to 9999999. A further Up at the
    // maximum emits nothing.
    QTest::mouseClick(edit, Qt::LeftButton, {}, spinButtonRect(*edit, QStyle::SC_SpinBoxUp).center());
    QCOMPARE(edit->text(), u"9999999"_qs);
    changed.clear();
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(changed.count(), 0);
}

void TestWidgets::spinEditFocusLossAppliesTheRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("below the minimum") << u"0"_qs << u"1"_qs;
    QTest::newRow("above the maximum") << u"12345678"_qs << u"9999999"_qs;
    QTest::newRow("within the range") << u"25"_qs << u"25"_qs;
    // An empty field is not filled in when focus leaves it.
    QTest::newRow("empty is left as typed") << QString() << QString();
}

void TestWidgets::spinEditFocusLossAppliesTheRange()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto* edit = addField<TSpinEdit>(host_.get(), { 10, 10, 77, 24 });
    edit->setRange(1, 9999999);
    edit->setValue(2);
    auto* next = addField<TSpinEdit>(host_.get(), { 10, 40, 77, 24 });
    focusAndWait(edit);
    typeOver(edit, typed);
    QSignalSpy changed(edit, &TSpinEdit::changed);

    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(next->hasFocus());
    QCOMPARE(edit->text(), shown);
    // changed fires once, and only when leaving the field alters the text.
    QCOMPARE(changed.count(), typed == shown ? 0 : 1);
}

void TestWidgets::spinEditHintFollowsShowHint()
{
    auto* edit = addField<TSpinEdit>(host_.get(), { 10, 10, 77, 24 });
    edit->setHint(u"08:00:00"_qs);
    // Sends the tool tip request a hover would produce, without moving the mouse.
    const auto askForTip = [edit] {
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(edit, &help);
    };
    askForTip();
    // The hint is set but is shown only after setShowHint(true).
    QVERIFY(QToolTip::text().isEmpty());
    edit->setShowHint(true);
    askForTip();
    QCOMPARE(QToolTip::text(), u"08:00:00"_qs);
    // The tip is hidden so it does not stay up into later tests.
    QToolTip::hideText();
}

void TestWidgets::advSpinEditShowsTwoDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("the default") << 2.0 << u"2,00"_qs;
    // The default range runs from 0,10 to 999999,00, and NaN also takes the minimum. 2.125 shows
    // as 2,13.
    QTest::newRow("rounded to two decimals") << 2.125 << u"2,13"_qs;
    QTest::newRow("zero clamps to the minimum") << 0.0 << u"0,10"_qs;
    QTest::newRow("negative clamps to the minimum") << -5.0 << u"0,10"_qs;
    QTest::newRow("above the maximum") << 1e7 << u"999999,00"_qs;
    QTest::newRow("not a number clamps to the minimum") << std::nan("") << u"0,10"_qs;
}

void TestWidgets::advSpinEditShowsTwoDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    TAdvSpinEdit edit;
    edit.setValue(value);
    QCOMPARE(edit.text(), text);
}

void TestWidgets::advSpinEditReadsTheShownNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("locale separator") << u"3,75"_qs << 3.75;
    QTest::newRow("point also read") << u"3.75"_qs << 3.75;
    // value() reads the text rounded to two decimals as it will be shown: 2,345 gives 2.35 and
    // 2,344 gives 2.34.
    QTest::newRow("more decimals read as they will show") << u"2,345"_qs << 2.35;
    QTest::newRow("a third decimal below the half") << u"2,344"_qs << 2.34;
    // Reading does not clamp. An empty or malformed text, or digits of another script, read as 0.
    QTest::newRow("below the range is not clamped") << u"0"_qs << 0.0;
    QTest::newRow("empty reads 0") << QString() << 0.0;
    QTest::newRow("two separators is not a number") << u"1,2,3"_qs << 0.0;
    QTest::newRow("other digit scripts are not a number") << u"\u0662,\u0665"_qs << 0.0;
}

void TestWidgets::advSpinEditReadsTheShownNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    TAdvSpinEdit edit;
    edit.setText(text);
    QCOMPARE(edit.value(), value);
}

void TestWidgets::advSpinEditStepsAndClampsOnFocusLoss()
{
    auto* edit = addField<TAdvSpinEdit>(host_.get(), { 10, 10, 77, 24 });
    edit->setValue(2.0);
    auto* next = addField<TSpinEdit>(host_.get(), { 10, 40, 77, 24 });
    focusAndWait(edit);
    QSignalSpy changed(edit, &TAdvSpinEdit::changed);

    // Up steps by 0,10 and PageUp by 1. Three PageDowns from 3,10 reach the minimum 0,10, so the
    // fourth changes nothing and changed counts five.
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), u"2,10"_qs);
    QTest::keyClick(edit, Qt::Key_PageUp);
    QCOMPARE(edit->text(), u"3,10"_qs);
    QTest::keyClick(edit, Qt::Key_PageDown);
    QTest::keyClick(edit, Qt::Key_PageDown);
    QTest::keyClick(edit, Qt::Key_PageDown);
    QCOMPARE(edit->text(), u"0,10"_qs);
    QTest::keyClick(edit, Qt::Key_PageDown);
    QCOMPARE(changed.count(), 5);

    // A typed value below the minimum is kept until focus leaves, then shown clamped as 0,10.
    typeOver(edit, u"0,05"_qs);
    QCOMPARE(edit->value(), 0.05);
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(next->hasFocus());
    QCOMPARE(edit->text(), u"0,10"_qs);

    // The Base colours only tint the saved pictures; nothing after this point is checked.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xCE, 0xB7));
    edit->setPalette(palette);
    edit->setValue(2.0);
    saveLook(*edit, u"adv-spin-edit"_qs);
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x80));
    next->setPalette(palette);
    next->setValue(480);
    saveLook(*next, u"spin-edit"_qs);
}

void TestWidgets::advSpinEditKeepsASaneLength()
{
    auto* edit = addField<TAdvSpinEdit>(host_.get(), { 10, 10, 77, 24 });
    auto* next = addField<TSpinEdit>(host_.get(), { 10, 40, 77, 24 });
    focusAndWait(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Pasting 100000 nines over the selection must leave at most 24 characters in the field.
    QGuiApplication::clipboard()->setText(QString(100000, u'9'));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(edit->text().size() <= 24);
    QVERIFY(edit->text().startsWith(u"9999999"_qs));
    QVERIFY(edit->value() > 999999.0); // what the field shows, until it is left
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(next->hasFocus());
    // Leaving the field clamps the long number to the maximum.
    QCOMPARE(edit->text(), u"999999,00"_qs);
}

void TestWidgets::labelSizesItselfToItsText()
{
    auto* label = new THTMLabel(host_.get());
    label->setFont(arial(15));
    label->setLineSpacing(2);
    label->move(28, 84);
    label->show();
    label->setHtmlText(
        u"Czas Operacyjny:<ind=\"150\">07:10:00<ind=\"250\"><font color=\"clGreen\">Rezerwa:00:50:00</font><br>"
        u"Czas Dostępny:<ind=\"150\">06:00:00<ind=\"250\"><font color=\"clRed\">Strata:01:10:00</font><br>"
        u"Czas Wykorzystania:<ind=\"150\">05:00:00<ind=\"250\"><font color=\"clRed\">Strata:01:00:00</font><br>"
        u"Czas odtworzenia braków:<ind=\"250\"><font color=\"clred\">00:06:40"_qs);
    // setHtmlText resizes the label to its layout, and the label keeps its position.
    const QSize big = label->textLayout().size;
    QCOMPARE(label->size(), big);
    QCOMPARE(label->pos(), QPoint(28, 84));
    QVERIFY(big.width() > 250);
    QFont bold = arial(15);
    bold.setBold(true);
    // Four lines at the taller of the regular and bold line heights, plus three gaps of 2 pixels.
    QCOMPARE(big.height(), 4 * std::max(QFontMetrics(arial(15)).height(), QFontMetrics(bold).height()) + 3 * 2);
    saveLook(*label, u"label"_qs);

    label->setHtmlText(u"krótki"_qs);
    QVERIFY(label->width() < big.width() && label->height() < big.height());
    const int small = label->width();
    // A larger font also lays the text out again and widens the label.
    label->setFont(arial(24));
    QVERIFY(label->width() > small);
}

void TestWidgets::labelOpensLinksOnLeftPress()
{
    ShellRecorder shell;
    auto* label = new THTMLabel(host_.get());
    label->setFont(arial(15));
    label->setHtmlText(
        u"Artykuł  <A href=\"https://example.org/pliki/oee.pdf\">Wskaźnik OEE - Teoria i praktyka </A>"_qs);
    label->show();
    QSignalSpy clicked(label, &THTMLabel::linkClicked);
    // Fragment 0 is the plain text before the link, and fragment 1 is the link.
    const QRect text = label->textLayout().fragments.at(0).rect;
    const QRect link = label->textLayout().fragments.at(1).rect;

    QTest::mouseMove(label, link.center());
    // The cursor is a pointing hand over the link and an arrow over plain text.
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(label, text.center());
    QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseClick(label, Qt::LeftButton, {}, text.center());
    QTest::mouseClick(label, Qt::RightButton, {}, link.center());
    // Neither a left press on plain text nor a right press on the link opens anything.
    QVERIFY(shell.urls.isEmpty());
    QTest::mouseClick(label, Qt::LeftButton, {}, link.center());
    // A left press on the link opens its URL through the shell and emits linkClicked once.
    QCOMPARE(shell.urls, QList<QUrl> { QUrl(u"https://example.org/pliki/oee.pdf"_qs) });
    QCOMPARE(clicked.count(), 1);
    saveLook(*label, u"link-label"_qs);
}

void TestWidgets::labelIsTransparent()
{
    host_->setPalette(QPalette(QColor(0x20, 0x40, 0x60)));
    auto* label = new THTMLabel(host_.get());
    label->setHtmlText(u"a<br>a much longer second line"_qs);
    label->move(10, 10);
    label->show();
    const QImage image = host_->grab().toImage();
    // The second line is longer, so the area beside the short first line holds no text. The host's
    // colour must show through there.
    const QPoint emptyCorner = label->geometry().topRight() - QPoint(2, -2);
    QCOMPARE(image.pixelColor(emptyCorner), QColor(0x20, 0x40, 0x60));
}

// What the window shows after each new text equals the window drawn afresh.
void TestWidgets::labelShowsEachNewTextOnScreen()
{
    auto* label = new THTMLabel(host_.get());
    label->move(10, 10);
    label->show();
    // processEvents lets the pending repaint reach the screen before the window is read back.
    const auto onScreen = [this] {
        QApplication::processEvents();
        return host_->screen()->grabWindow(host_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto drawnAfresh = [this] { return host_->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // The same text set twice checks that an unchanged text still shows correctly.
    for (const QString& text : { u"MTTR: <b>00:23:00</b>"_qs, u"MTTR: <b>00:22:30</b>"_qs, u"MTTR: <b>00:22:30</b>"_qs,
             u"MTBF: <b>04:00:00</b>"_qs }) {
        label->setHtmlText(text);
        QCOMPARE(onScreen(), drawnAfresh());
    }
}

void TestWidgets::comboSelectionSignalsUserChangesOnly()
{
    auto* combo = new THTMLComboBox(host_.get());
    combo->setGeometry(20, 20, 289, 22);
    combo->setItems(
        { u"<font color=\"clGreen\">Nie jest stratą</font>"_qs, u"<font color=\"clRed\">Jest stratą</font>"_qs,
            u"<font color=\"clBlue\">Jest stratą</font> powyżej czasu normatywnego:"_qs });
    QSignalSpy changed(combo, &THTMLComboBox::changed);
    // setItemIndex called from code moves the selection without emitting changed.
    combo->setItemIndex(2);
    QCOMPARE(combo->itemIndex(), 2);
    QCOMPARE(changed.count(), 0);

    combo->show();
    focusAndWait(combo);
    // Up at the first item does nothing, so the three presses give two changes, 2 to 1 and 1 to 0.
    QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(combo->itemIndex(), 1);
    QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(combo->itemIndex(), 0);
    QCOMPARE(changed.count(), 2);
}

void TestWidgets::comboDropsItsListBelowTheBox()
{
    auto* combo = new THTMLComboBox(host_.get());
    combo->setFont(arial(13));
    combo->setGeometry(20, 20, 289, 22);
    combo->setDropDownSize(289, 80);
    combo->setItems(
        { u"<font color=\"clGreen\">Nie jest stratą</font>"_qs, u"<font color=\"clRed\">Jest stratą</font>"_qs,
            u"<font color=\"clBlue\">Jest stratą</font> powyżej czasu normatywnego:"_qs });
    combo->setItemIndex(2);
    combo->show();
    QSignalSpy changed(combo, &THTMLComboBox::changed);

    // A click opens the list. Its window must sit at or below the box's bottom edge, within one
    // pixel, and take the width and at most the height set by setDropDownSize.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(100, 11));
    QWidget* popup = combo->view()->window();
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(popup->geometry().top() >= combo->mapToGlobal(QPoint(0, combo->height())).y() - 1);
    QCOMPARE(popup->width(), 289);
    QVERIFY(popup->height() <= 80);
    saveLook(*popup, u"combo-list"_qs);

    const QRect first = combo->view()->visualRect(combo->model()->index(0, 0));
    QTest::mouseMove(combo->view()->viewport(), first.center());
    // The click is delayed past the double-click interval so it does not pair with the click that
    // opened the list.
    QTest::mouseClick(
        combo->view()->viewport(), Qt::LeftButton, {}, first.center(), QApplication::doubleClickInterval() + 50);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(combo->itemIndex(), 0);
    QCOMPARE(changed.count(), 1);
}

void TestWidgets::comboBoxShowsTheMarkup()
{
    auto* combo = new THTMLComboBox(host_.get());
    combo->setFont(arial(13));
    QPalette palette = combo->palette();
    palette.setColor(QPalette::Base, QColor(0xF0, 0xF8, 0xFF));
    combo->setPalette(palette);
    combo->setGeometry(20, 20, 289, 22);
    combo->setItems({ u"a"_qs, u"<font color=\"clBlue\">Jest stratą</font> powyżej czasu normatywnego:"_qs });
    combo->setItemIndex(1);
    combo->show();
    // The scan looks for the blue markup run and for black plain text right of x = 100. A point
    // above the text must show the Base colour.
    const QImage image = combo->grab().toImage();
    bool blue = false;
    bool black = false;
    for (int x = 0; x < 240; ++x) {
        for (int y = 2; y < 20; ++y) {
            const QColor c = image.pixelColor(x, y);
            blue = blue || (c.blue() > 200 && c.red() < 90 && c.green() < 90);
            black = black || (c.red() < 60 && c.green() < 60 && c.blue() < 60 && x > 100);
        }
    }
    QVERIFY(blue);
    QVERIFY(black);
    QCOMPARE(image.pixelColor(150, 3), QColor(0xF0, 0xF8, 0xFF));
    saveLook(*combo, u"combo"_qs);
}

void TestWidgets::gaugeAngles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("angle");
    // The gauge sweeps 270 degrees clockwise from 225 at the minimum to -45 at the maximum, with
    // angles counted counter-clockwise from three o'clock. For example, 85 of 100 gives 225 - 0.85
    // * 270 = -4.5.
    QTest::newRow("minimum at the lower left") << 0.0 << 225.0;
    QTest::newRow("half way at the top") << 50.0 << 90.0;
    QTest::newRow("maximum at the lower right") << 100.0 << -45.0;
    QTest::newRow("world class") << 85.0 << -4.5;
    // Values outside the range are pinned to its ends.
    QTest::newRow("below the range pins to the minimum") << -40.0 << 225.0;
    QTest::newRow("above the range pins to the maximum") << 250.0 << -45.0;
}

void TestWidgets::gaugeAngles()
{
    QFETCH(double, value);
    QFETCH(double, angle);
    QCOMPARE(TAdvSmoothGauge::angleFor(value, 0, 100), angle);
}

void TestWidgets::gaugeValueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The format 000.00 pads to three integer digits and two decimals, using the Polish comma. A
    // negative value puts its sign before the padding.
    QTest::newRow("OEE of the defaults") << 53.0316 << u"053,03"_qs;
    QTest::newRow("zero") << 0.0 << u"000,00"_qs;
    QTest::newRow("full") << 100.0 << u"100,00"_qs;
    QTest::newRow("negative with inconsistent input") << -12.5 << u"-012,50"_qs;
}

void TestWidgets::gaugeValueText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    TAdvSmoothGauge gauge;
    gauge.setValueFormat(u"000.00"_qs);
    gauge.setValue(value);
    QCOMPARE(gauge.valueText(), text);
}

void TestWidgets::gaugeBandShowsTheZones()
{
    auto* gauge = new TAdvSmoothGauge(host_.get());
    gauge->setGeometry(10, 10, 179, 179);
    gauge->setDialText(u"OEE"_qs);
    gauge->setValueFormat(u"000.00"_qs);
    // The zone edges lie at 65 and 85: 65 already belongs to the middle zone, and 85 still does.
    gauge->setThreshold(25, 100);
    gauge->show();
    QCOMPARE(gauge->zoneColor(64.99), gauge->zoneColor(0));
    QCOMPARE(gauge->zoneColor(65), gauge->zoneColor(85));
    QVERIFY(gauge->zoneColor(85.01) != gauge->zoneColor(85));

    // Returns the band pixel at the angle of a value. y is subtracted because image rows grow
    // downwards while angles turn counter-clockwise.
    const auto bandPixel = [gauge](const QImage& image, double value) {
        const double scale = 179 / 200.0;
        const double radius = 93 * 0.75 * scale;
        const double a = TAdvSmoothGauge::angleFor(value, 0, 100) * M_PI / 180;
        return image.pixelColor(QPointF(89.5 + radius * std::cos(a), 89.5 - radius * std::sin(a)).toPoint());
    };
    gauge->setValue(53.03);
    QImage image = gauge->grab().toImage();
    // At 53.03 the band shows its red, yellow and green zones at 30, 75 and 95.
    QVERIFY(isReddish(bandPixel(image, 30)));
    QVERIFY(isYellowish(bandPixel(image, 75)));
    QVERIFY(isGreenish(bandPixel(image, 95)));
    image.save(QCoreApplication::applicationDirPath() + u"/look-gauge.png"_qs);

    gauge->setValue(91.4);
    saveLook(*gauge, u"gauge-green"_qs);
    // With the threshold at 70 the band stops earlier: 68 is still yellow, while 80 and 95 are no
    // longer yellow or green.
    gauge->setThreshold(25, 70);
    image = gauge->grab().toImage();
    QVERIFY(isYellowish(bandPixel(image, 68)));
    QVERIFY(!isYellowish(bandPixel(image, 80)));
    QVERIFY(!isGreenish(bandPixel(image, 95)));
}

namespace {

// The dial as host's screen shows it, and as paintGauge draws it afresh on host's background
// at the same place.
std::pair<QImage, QImage> shownAndFreshDial(QWidget& host, const TAdvSmoothGauge& gauge)
{
    const QImage screen = host.screen()->grabWindow(host.winId()).toImage();
    QImage fresh(screen.size(), screen.format());
    // The host's window colour is filled in first, so the fresh dial has the same background as
    // the one on screen.
    fresh.fill(host.palette().color(QPalette::Window));
    {
        QPainter p(&fresh);
        p.translate(gauge.pos());
        paintGauge(p, gauge.rect(), gauge.face());
    }
    const QRect dial = gauge.geometry();
    // Both crops are converted to one format, because QImage equality fails on differing formats
    // alone.
    return { screen.copy(dial).convertToFormat(QImage::Format_ARGB32),
        fresh.copy(dial).convertToFormat(QImage::Format_ARGB32) };
}

} // namespace

using GaugeChange = std::function<void(QWidget& host, TAdvSmoothGauge& gauge)>;

void TestWidgets::gaugeRepaintEqualsAFreshDial_data()
{
    // Each row holds one change, applied to the host or the gauge after the gauge has kept its
    // layers.
    QTest::addColumn<GaugeChange>("change");
    QTest::newRow("new value") << GaugeChange([](QWidget&, TAdvSmoothGauge& g) { g.setValue(91.4); });
    QTest::newRow("value below the range") << GaugeChange([](QWidget&, TAdvSmoothGauge& g) { g.setValue(-20); });
    QTest::newRow("new zones") << GaugeChange([](QWidget&, TAdvSmoothGauge& g) { g.setZones(40, 60); });
    QTest::newRow("new band") << GaugeChange([](QWidget&, TAdvSmoothGauge& g) { g.setThreshold(10, 70); });
    QTest::newRow("new range") << GaugeChange([](QWidget&, TAdvSmoothGauge& g) { g.setRange(0, 250); });
    QTest::newRow("new title") << GaugeChange([](QWidget&, TAdvSmoothGauge& g) { g.setDialText(u"Jakość"_qs); });
    QTest::newRow("resized") << GaugeChange([](QWidget&, TAdvSmoothGauge& g) { g.resize(150, 121); });
    QTest::newRow("moved") << GaugeChange([](QWidget&, TAdvSmoothGauge& g) { g.move(50, 33); });
    QTest::newRow("new background beneath") << GaugeChange([](QWidget& host, TAdvSmoothGauge& g) {
        host.setPalette(QPalette(QColor(0x20, 0x40, 0x60)));
        g.setValue(12.5);
    });
}

// The dial on screen after a change equals the dial drawn afresh with paintGauge on the
// same background at the same place, whatever it kept from its previous paint.
void TestWidgets::gaugeRepaintEqualsAFreshDial()
{
    QFETCH(GaugeChange, change);
    auto* gauge = new TAdvSmoothGauge(host_.get());
    gauge->setGeometry(37, 21, 179, 179);
    gauge->setDialText(u"OEE"_qs);
    gauge->setValueFormat(u"000.00"_qs);
    gauge->setValue(53.03);
    gauge->show();
    // The first paint draws the dial afresh; the second keeps its layers for the change.
    gauge->repaint();
    gauge->repaint();
    change(*host_, *gauge);
    // processEvents delivers the repaint the change scheduled, before the screen is read.
    QApplication::processEvents();

    const auto [shown, fresh] = shownAndFreshDial(*host_, *gauge);
    QCOMPARE(shown, fresh);
}

// Chooses how the off-thread layers are drawn: correctly, with a marker pixel, over yellow instead
// of the real background, or with an italic font.
enum class Prepared { Layers, MarkedLayers, OverOtherPixels, ForAnotherFont };
Q_DECLARE_METATYPE(Prepared)

void TestWidgets::gaugeFirstPaintTakesLayersDrawnElsewhere_data()
{
    QTest::addColumn<Prepared>("prepared");
    QTest::newRow("layers over the pixels beneath") << Prepared::Layers;
    QTest::newRow("marked layers, to see them taken") << Prepared::MarkedLayers;
    QTest::newRow("layers over other pixels") << Prepared::OverOtherPixels;
    QTest::newRow("layers for another font") << Prepared::ForAnotherFont;
}

// Layers drawn on another thread for the dial's first paint make the same pixels as
// paintGauge; layers that do not hold for what is painted then are not used.
void TestWidgets::gaugeFirstPaintTakesLayersDrawnElsewhere()
{
    QFETCH(Prepared, prepared);
    auto* gauge = new TAdvSmoothGauge(host_.get());
    gauge->setGeometry(37, 21, 179, 179);
    gauge->setDialText(u"OEE"_qs);
    gauge->setValueFormat(u"000.00"_qs);
    gauge->setValue(53.03);
    // The layers are drawn in the backing store's own pixel format.
    const QImage* store = dynamic_cast<QImage*>(host_->backingStore()->paintDevice());
    QVERIFY(store);
    QImage under(gauge->size(), store->format());
    under.fill(prepared == Prepared::OverOtherPixels ? QColor(Qt::yellow) : host_->palette().color(QPalette::Window));
    GaugeLayerContext context = GaugeLayerContext::of(*gauge);
    if (prepared == Prepared::ForAnotherFont)
        context.font.setItalic(true);
    // The face and geometry are copied into the task now; the other variables are taken by
    // reference from this test.
    gauge->prepareFirstPaint(std::async(std::launch::async, [&, face = gauge->face(), area = gauge->geometry()] {
        GaugeLayers layers
            = GaugeLayers::draw(under, area, QTransform::fromTranslate(area.x(), area.y()), context, face);
        if (prepared == Prepared::MarkedLayers)
            layers.drawn.setPixelColor(0, 0, Qt::magenta);
        return std::optional(std::move(layers));
    }));
    gauge->show();
    gauge->repaint(); // the first paint

    auto [shown, fresh] = shownAndFreshDial(*host_, *gauge);
    // Marked layers, once taken, show the magenta pixel on screen, so the fresh dial gets the same
    // mark. The other rows must match without any mark, whether their layers were taken or
    // refused.
    if (prepared == Prepared::MarkedLayers)
        fresh.setPixelColor(0, 0, Qt::magenta);
    QCOMPARE(shown, fresh);
}

void TestWidgets::statusBarPanelsAndLinks()
{
    ShellRecorder shell;
    auto* bar = new TAdvOfficeStatusBar(host_.get());
    bar->setGeometry(0, 300, 971, 19);
    bar->setBarStyle(TAdvOfficeStatusBar::Style::Obsidian);
    bar->addPanel(
        648, u"Zobacz też <b>Planer Zmian</b> – <a href=\"https://example.org/programy\">nasze programy</a>"_qs);
    bar->addPanel(55, u"ver. 1.2"_qs);
    bar->addPanel(218);
    bar->addPanel(50, u"<a href=\"https://example.org\">example.org</a>"_qs);
    bar->show();
    // Panels lie side by side at their widths, so the fourth starts at 648 + 55 + 218 = 921 and
    // spans the full bar height.
    QCOMPARE(bar->panelRect(3), QRect(648 + 55 + 218, 0, 50, 19));

    const QImage image = bar->grab().toImage();
    // In the Obsidian style the empty third panel is dark, while the second panel's text is light.
    QVERIFY(image.pixelColor(800, 10).lightness() < 90);
    bool white = false;
    for (int x = 650; x < 700; ++x)
        for (int y = 2; y < 17; ++y)
            white = white || image.pixelColor(x, y).lightness() > 220;
    QVERIFY(white);

    // A click on a panel without a link opens nothing, while a click on the fourth panel opens its
    // URL.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->panelRect(1).center());
    QVERIFY(shell.urls.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->panelRect(3).center());
    QCOMPARE(shell.urls, QList<QUrl> { QUrl(u"https://example.org"_qs) });
    bar->setGeometry(0, 300, 640, 19);
    saveLook(*bar, u"status-bar"_qs);
}

void TestWidgets::buttonClicksByMouseAndKeyboard()
{
    auto* button = new TXiButton(host_.get());
    button->setText(u"Przelicz"_qs);
    button->setGeometry(10, 10, 74, 24);
    button->show();
    QSignalSpy clicked(button, &TXiButton::clicked);
    // A mouse click and a Space press with focus both count as clicks.
    QTest::mouseClick(button, Qt::LeftButton);
    focusAndWait(button);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);
}

void TestWidgets::buttonPopUpGoDropsTheMenuOnLeftPressOnly()
{
    QMenu menu;
    QAction* quantity = menu.addAction(u"Czas pracy na ilość przy aktualnej krotności i czasie cyklu"_qs);
    menu.addAction(u"Czas pracy na czas cyklu przy aktualnej ilości i krotności"_qs);
    QSignalSpy triggered(&menu, &QMenu::triggered);
    auto* button = new TXiButton(host_.get());
    button->setText(u"Przelicz"_qs);
    button->setGeometry(10, 10, 74, 24);
    button->setPopupMenu(&menu);
    button->setPopUpGo(true);
    button->show();
    QSignalSpy clicked(button, &TXiButton::clicked);

    focusAndWait(button);
    // With popUpGo set, neither Space nor a right click drops the menu.
    QTest::keyClick(button, Qt::Key_Space);
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(20, 12));
    QVERIFY(!menu.isVisible());

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 12));
    QTRY_VERIFY(menu.isVisible());
    // The menu drops at the press point, not at a corner of the button.
    QCOMPARE(menu.pos(), button->mapToGlobal(QPoint(20, 12)));
    QTest::keyClick(&menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(triggered.count(), 0);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 5));
    QTRY_VERIFY(menu.isVisible());
    // Choosing an item triggers it exactly once.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(quantity).center());
    QTRY_COMPARE(triggered.count(), 1);
    QCOMPARE(triggered.at(0).at(0).value<QAction*>(), quantity);
    // Across the Space press and the two left presses that dropped the menu, clicked is emitted
    // only once.
    QCOMPARE(clicked.count(), 1);
}

void TestWidgets::buttonGlyphOnEitherSide()
{
    // A magenta image with a green square in it. The checks below expect the magenta not to show,
    // so the glyph's corner looks like the pixel to its left.
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(QColor(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            glyph.setPixelColor(x, y, QColor(0, 160, 0));

    auto* button = new TXiButton(host_.get());
    button->setText(u"Przelicz"_qs);
    button->setGeometry(10, 10, 100, 24);
    button->setGlyph(glyph);
    button->show();
    // The caption starts 4 pixels after the glyph's last column.
    QCOMPARE(button->glyphRect().right() + 1 + 4, button->captionRect().left());
    const QImage left = button->grab().toImage();
    QCOMPARE(left.pixelColor(button->glyphRect().center()), QColor(0, 160, 0));
    const QColor corner = left.pixelColor(button->glyphRect().topLeft());
    QVERIFY(corner != QColor(255, 0, 255));
    QCOMPARE(corner, left.pixelColor(button->glyphRect().topLeft() - QPoint(1, 0)));
    saveLook(*button, u"button-glyph-left"_qs);

    // With the glyph on the right, the same 4-pixel gap lies between the caption and the glyph.
    button->setGlyphLayout(TButtonLayout::blGlyphRight);
    QCOMPARE(button->captionRect().right() + 1 + 4, button->glyphRect().left());
    QCOMPARE(button->grab().toImage().pixelColor(button->glyphRect().center()), QColor(0, 160, 0));
    saveLook(*button, u"button-glyph-right"_qs);
}

void TestWidgets::buttonCaptionFollowsTextAndFont()
{
    auto* button = new TXiButton(host_.get());
    button->setGeometry(10, 10, 100, 24);
    button->show();
    // The caption is measured once for each text and font it is drawn in.
    const auto centred = [button](const QString& text) {
        const int width = button->fontMetrics().horizontalAdvance(text);
        // The caption is centred, with integer division rounding the left edge down, and takes the
        // full button height.
        return QRect((button->width() - width) / 2, 0, width, button->height());
    };
    // An empty text, and a text repeated after others, check that no measure is carried over from
    // a different text.
    for (const QString& text : { u"..."_qs, u"Przelicz"_qs, QString(), u"..."_qs }) {
        button->setText(text);
        QCOMPARE(button->captionRect(), centred(text));
    }
    QFont larger = button->font();
    larger.setPixelSize(30);
    button->setFont(larger);
    QCOMPARE(button->captionRect(), centred(u"..."_qs));
    // sizeHint is the caption width plus 16 pixels.
    QCOMPARE(button->sizeHint().width(), button->fontMetrics().horizontalAdvance(u"..."_qs) + 16);
}

void TestWidgets::buttonHotTrackingAndFocusRect()
{
    auto* button = new TXiButton(host_.get());
    button->setText(u"OK"_qs);
    button->setGeometry(100, 100, 105, 30);
    auto* other = new TXiButton(host_.get());
    other->setGeometry(300, 100, 30, 24);
    button->show();
    other->show();
    const QPoint face(8, 8);
    const QColor cold = button->grab().toImage().pixelColor(face);

    // Moving over the button makes it hot and changes its face. Moving to the other button must
    // restore the cold face exactly.
    QTest::mouseMove(host_->windowHandle(), button->geometry().center());
    QTRY_VERIFY(button->isHot());
    QVERIFY(button->grab().toImage().pixelColor(face) != cold);
    QTest::mouseMove(host_->windowHandle(), other->geometry().center());
    QTRY_VERIFY(!button->isHot());
    QCOMPARE(button->grab().toImage().pixelColor(face), cold);

    const QImage unfocused = button->grab().toImage();
    focusAndWait(button);
    const QImage withoutRect = button->grab().toImage();
    // Without a focus rectangle the focus still shows.
    QVERIFY(withoutRect != unfocused);
    button->setDrawFocusRect(true);
    const QImage withRect = button->grab().toImage();
    QVERIFY(withRect != withoutRect);
    saveLook(*button, u"button-focus"_qs);
    button->setDrawFocusRect(false);
    other->setFocus();
    QTRY_VERIFY(!button->hasFocus());
    // Turning the rectangle off and losing focus must give back the unfocused picture exactly.
    QCOMPARE(button->grab().toImage(), unfocused);
}

void TestWidgets::buttonSchemesDiffer()
{
    QList<QColor> faces;
    for (const TColorScheme scheme : { TColorScheme::csNeoSky, TColorScheme::csNeoDesert, TColorScheme::csNeoRose }) {
        TXiButton button;
        button.resize(30, 24);
        button.setText(u"..."_qs);
        button.setColorScheme(scheme);
        const QImage image = button.grab().toImage();
        // Each scheme is lighter at the top than at the bottom, and no two schemes share the lower
        // face colour.
        QVERIFY(image.pixelColor(15, 3).lightness() > image.pixelColor(15, 20).lightness());
        QVERIFY(!faces.contains(image.pixelColor(15, 20)));
        faces << image.pixelColor(15, 20);
    }
}

void TestWidgets::shapeOutlinesItsRectangle()
{
    auto* shape = new TShape(host_.get());
    shape->setGeometry(10, 10, 365, 95);
    shape->show();
    const QImage image = shape->grab().toImage();
    // The default shape is a 1-pixel black outline with a white inside.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(364, 94), QColor(Qt::black));
    QCOMPARE(image.pixelColor(364, 40), QColor(Qt::black));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    QCOMPARE(image.pixelColor(363, 93), QColor(Qt::white));

    // On a scaled screen the outline keeps its four sides wherever the control lies, also
    // where a fractional scale puts its edges between device pixels.
    for (const double scale : { 1.25, 1.5, 2.0 }) {
        QImage screen(1000, 400, QImage::Format_RGB32);
        screen.fill(Qt::green);
        QPainter painter(&screen);
        painter.scale(scale, scale);
        const QPoint at(77, 67);
        shape->render(&painter, at);
        painter.end();
        // box is the scaled control rectangle rounded out to whole device pixels. Each side is
        // checked in a 2-pixel band across its middle, since a fractional scale can put the line
        // on either pixel.
        const QRect box = QRectF(QPointF(at) * scale, QSizeF(shape->size()) * scale).toAlignedRect();
        const auto inked = [&screen](const QRect& band) {
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x)
                    if (screen.pixelColor(x, y) == QColor(Qt::black))
                        return true;
            return false;
        };
        const QPoint mid = box.center();
        const QString where = QString::number(scale);
        QVERIFY2(inked(QRect(mid.x(), box.top(), 1, 2)), qPrintable(where + u" top"_qs));
        QVERIFY2(inked(QRect(mid.x(), box.bottom() - 1, 1, 2)), qPrintable(where + u" bottom"_qs));
        QVERIFY2(inked(QRect(box.left(), mid.y(), 2, 1)), qPrintable(where + u" left"_qs));
        QVERIFY2(inked(QRect(box.right() - 1, mid.y(), 2, 1)), qPrintable(where + u" right"_qs));
    }
}

void TestErrorHandler::errorInClickHandlerIsReported_data()
{
    // kind chooses what the click handler throws, and report is the one message expected.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("report");
    QTest::newRow("floating-point division by zero") << 0 << u"Dzielenie zmiennoprzecinkowe przez zero."_qs;
    QTest::newRow("invalid floating-point operation") << 1 << u"Nieprawidłowa operacja zmiennoprzecinkowa."_qs;
    // The handler's text gains a full stop when it has none, as the runtime_error shows, while a
    // text ending in '!' is kept as is.
    QTest::newRow("standard exception, Polish text") << 2 << u"Zły format liczby."_qs;
    QTest::newRow("message ending in an exclamation mark") << 3 << u"Uwaga!"_qs;
    // A thrown value that is not an exception object gets a general message.
    QTest::newRow("not an exception object") << 4 << u"Nieznany błąd."_qs;
}

void TestErrorHandler::errorInClickHandlerIsReported()
{
    QFETCH(int, kind);
    QFETCH(QString, report);
    MessageRecorder messages;
    QWidget window;
    auto* button = new TXiButton(&window);
    button->setGeometry(0, 0, 74, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList steps;
    QObject::connect(button, &TXiButton::clicked, button, [&] {
        steps << u"started"_qs;
        switch (kind) {
        case 0:
            throw EZeroDivide();
        case 1:
            throw EInvalidOp();
        case 2:
            throw std::runtime_error("Zły format liczby");
        case 3:
            throw std::logic_error("Uwaga!");
        default:
            throw 42;
        }
        steps << u"finished"_qs;
    });

    QTest::mouseClick(button, Qt::LeftButton);
    // The throw ends the handler, so only "started" is recorded, and exactly one message is
    // reported.
    QCOMPARE(messages.texts, QStringList { report });
    QCOMPARE(steps, QStringList { u"started"_qs });
    // A second click is handled anew, and the button is not left pressed after the throw.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 2);
    QCOMPARE(steps.size(), 2);
    QVERIFY(!button->isDown());
}

void TestErrorHandler::errorInChangeHandlerKeepsTheFieldWorking()
{
    MessageRecorder messages;
    QWidget window;
    auto* edit = new TSpinEdit(&window);
    edit->setRange(1, 9999999);
    edit->setValue(2);
    edit->setGeometry(0, 0, 77, 24);
    window.show();
    focusAndWait(edit);
    int divisions = 0;
    QObject::connect(edit, &TSpinEdit::changed, edit, [&] {
        ++divisions;
        if (edit->value() == 0)
            throw EZeroDivide();
    });

    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Typing 0 makes the handler throw. The field still shows 0 and one message is reported, yet
    // editing carries on.
    QTest::keyClick(edit, Qt::Key_0);
    QCOMPARE(edit->text(), u"0"_qs);
    QCOMPARE(messages.texts, QStringList { u"Dzielenie zmiennoprzecinkowe przez zero."_qs });
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_4);
    QCOMPARE(edit->text(), u"4"_qs);
    // Four edits each emitted changed: the Backspace to empty, 0, Backspace and 4.
    QCOMPARE(divisions, 4);
    QCOMPARE(messages.texts.size(), 1);
}

void TestErrorHandler::realBoxShowsTheTextUntilOk()
{
    platform::TApplication::setTitle(u"Kalkulator OEE   Pracownia"_qs);
    QString title;
    QString text;
    // The single-shot fires once the modal box processes events. It reads the box's title and
    // text, then accepts it with Enter so ShowMessageBox returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        QTest::keyClick(box, Qt::Key_Enter);
    });
    ShowMessageBox(u"Dzielenie przez zero."_qs);
    QCOMPARE(text, u"Dzielenie przez zero."_qs);
    QCOMPARE(title, u"Kalkulator OEE   Pracownia"_qs);
}
