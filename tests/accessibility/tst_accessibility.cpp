/*
 * Drives the main calculation window and its time dialog through Qt's accessibility interfaces and
 * simulated keys. It checks names, roles, values, links, change announcements and keyboard-only
 * operation. Each test gets a fresh window from init(), and message boxes and shell opens are
 * captured into the shown and opened lists so nothing reaches the desktop. cleanup() closes any
 * popup and then tears the window and handlers down. The helpers in the anonymous namespace send
 * keys where a user's would go and tab until a named control has focus, remembering the last
 * focused name for failure messages. The walkthrough ends by comparing its results with a second
 * window whose inputs are set directly.
 */
#include "platform/Message.h"
#include "platform/Shell.h"
#include "platform/gui/Accessibility.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/OfficeStatusBar.h"
#include "platform/gui/PictureControl.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "platform/gui/XiButton.h"
#include "ui/UKP_DLL_D_TIMEC1.h"
#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Callers use the returned interface without a null check, so every object passed in must have
// one.
QAccessibleInterface* iface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject* object)
{
    // Gives the Name text a screen reader speaks, which for markup labels differs from the
    // widget's own text.
    return iface(object)->text(QAccessible::Name);
}

// The change events sent while one is alive, as (object name, event type).
class EventRecorder {
public:
    // Keeps arrival order and duplicates. An event that carries no object is listed under an empty
    // name.
    QStringList seen(QAccessible::Event type) const
    {
        QStringList names;
        for (const auto& [name, t] : events_)
            if (t == type)
                names << name;
        return names;
    }
    // Lets a test look at one change at a time, without events left over from earlier steps.
    void clear() { events_.clear(); }

private:
    // Filled by listener_ in the order events arrive.
    std::vector<std::pair<QString, QAccessible::Event>> events_;
    // Declared after events_, so it is built after the vector and destroyed before it. The
    // callback therefore never writes into a destroyed vector, and listening stops as soon as the
    // recorder goes out of scope.
    platform::accessibility::ScopedListener listener_ { [this](QAccessibleEvent& event) {
        events_.emplace_back(event.object() ? event.object()->objectName() : QString(), event.type());
    } };
};

// The control that had the keyboard when last asked, for failure messages.
QString lastFocusedName;
// Key presses go where a user's would: to an open menu, else to the focused control, else
// to the active window.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // An open popup menu comes first, since that is what a user's key would reach.
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    // QVERIFY2 returns only from this void helper, so the calling test keeps running. The message
    // names the last control seen with focus, which helps to see where tabbing went astray.
    QVERIFY2(target, qPrintable(u"no control has the keyboard; last: "_qs + lastFocusedName));
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Types over the whole text of the focused field.
void typeOver(const QString& text)
{
    // Ctrl+A selects the field's text and Backspace removes it, so the new text replaces the old
    // value instead of being appended to it.
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    // Sent straight to the focused widget, not through press, so an open popup would not receive
    // these keys.
    QTest::keyClicks(QApplication::focusWidget(), text);
}

QString focusedName()
{
    // The stored name is also what press reports if no control has the keyboard.
    QWidget* w = QApplication::focusWidget();
    // A spin edit's keyboard goes to the editor inside it.
    while (w && qobject_cast<platform::SpinEditBase*>(w->parentWidget()))
        w = w->parentWidget();
    lastFocusedName = w ? w->objectName() : QString();
    return lastFocusedName;
}

// Tabs on until the control named `name` has the focus; false after a whole round.
bool tabTo(const QString& name)
{
    // The 60-press bound turns a name missing from the tab chain into false instead of an endless
    // loop. A control that already has focus costs no press.
    for (int i = 0; i < 60 && focusedName() != name; ++i)
        press(Qt::Key_Tab);
    return focusedName() == name;
}

} // namespace

// Qt Test runs the private slots in declaration order, with init() before each and cleanup() after
// each. Each _data slot supplies rows to the slot of the same name.
class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlHasNameAndRole_data();
    void everyControlHasNameAndRole();
    void fieldsReadAndSetTheirNumbers_data();
    void fieldsReadAndSetTheirNumbers();
    void resultsReadAsPlainText();
    void comboAndItemsReadPlainText();
    void linksAreActionable();
    void chartDescribesItsRows();
    void changesAreAnnouncedOnlyWhenTheyHappen();
    void timeDialogFieldsAreNamed();
    void buttonsPressWithSpaceAndEnter();
    void dropDownButtonOpensOnlyWithMenuKeys_data();
    void dropDownButtonOpensOnlyWithMenuKeys();
    void focusedButtonLooksDifferent();
    void keyboardOnlyWalkthrough();

private:
    // Runs `inDialog` on the time dialog once it is open.
    void whenDialogOpens(std::function<void(TKP_DLL_D_TIMEC1*)> inDialog);

    // Lives from init to cleanup. While it exists, messages the window would show are appended to
    // shown.
    std::unique_ptr<platform::ScopedMessageHandler> messages_;
    // While it exists, URLs the window would open are appended to opened and reported as opened.
    std::unique_ptr<platform::ScopedShellOpenHandler> opener_;
    std::unique_ptr<TForm1> form;
    // The walkthrough expects this to stay empty.
    QStringList shown;
    // Cleared in init, so link tests can count exact additions.
    QStringList opened;
};

void TestAccessibility::initTestCase()
{
    // A Polish default locale makes numbers read and type with a decimal comma, as in "2,00" and
    // "2,5" below.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

void TestAccessibility::init()
{
    // Both lists are cleared before the handlers are installed, so each test starts from zero
    // captures.
    shown.clear();
    opened.clear();
    messages_ = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { shown << text; });
    opener_ = std::make_unique<platform::ScopedShellOpenHandler>([this](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // A new form per test, so values set by one test never leak into the next.
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    // Keys are only sent once the window is active; otherwise press would find no target.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestAccessibility::cleanup()
{
    // A popup left open by a failed test would otherwise take the keys of the next test.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // The form goes before the handlers, so anything it shows or opens while closing is still
    // captured.
    form.reset();
    opener_.reset();
    messages_.reset();
}

void TestAccessibility::everyControlHasNameAndRole_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    // The object name doubles as the row name. The role is stored as an int to match the column
    // type.
    const auto row = [](const char* control, QAccessible::Role role, const QString& name) {
        QTest::newRow(control) << QString::fromLatin1(control) << int(role) << name;
    };
    row("SpinEdit1", QAccessible::SpinBox, u"Zaplanowany, całkowity czas produkcji (czas zamówiony)"_qs);
    row("SpinEdit2", QAccessible::SpinBox, u"Postoje planowane"_qs);
    row("SpinEdit3", QAccessible::SpinBox, u"Czas przezbrajania"_qs);
    row("SpinEdit4", QAccessible::SpinBox, u"Ilość"_qs);
    row("SpinEdit5", QAccessible::SpinBox, u"Postoje nie planowane"_qs);
    row("SpinEdit6", QAccessible::SpinBox, u"Awarie"_qs);
    row("SpinEdit7", QAccessible::SpinBox, u"Efektywny czas pracy"_qs);
    row("SpinEdit8", QAccessible::SpinBox, u"Ilość braków"_qs);
    row("SpinEdit9", QAccessible::SpinBox, u"Czas normatywny przezbrajania"_qs);
    row("SpinEdit10", QAccessible::SpinBox, u"Krotność"_qs);
    row("SpinEdit11", QAccessible::SpinBox, u"Ilość awarii"_qs);
    row("AdvSpinEdit1", QAccessible::SpinBox, u"Czas wykonania jednego cyklu (sec.)"_qs);
    row("XiButton1", QAccessible::PushButton,
        u"Zaplanowany, całkowity czas produkcji (czas zamówiony): dni, godziny, minuty"_qs);
    row("XiButton3", QAccessible::PushButton, u"Postoje planowane: dni, godziny, minuty"_qs);
    row("XiButton4", QAccessible::PushButton, u"Czas przezbrajania: dni, godziny, minuty"_qs);
    row("XiButton6", QAccessible::PushButton, u"Postoje nie planowane: dni, godziny, minuty"_qs);
    row("XiButton7", QAccessible::PushButton, u"Awarie: dni, godziny, minuty"_qs);
    row("XiButton8", QAccessible::PushButton, u"Efektywny czas pracy: dni, godziny, minuty"_qs);
    row("XiButton10", QAccessible::PushButton, u"Czas normatywny przezbrajania: dni, godziny, minuty"_qs);
    row("XiButton2", QAccessible::PushButton, u"Przelicz efektywny czas pracy"_qs);
    row("XiButton11", QAccessible::ButtonMenu, u"Przelicz ilość albo czas cyklu"_qs);
    row("HTMLComboBox1", QAccessible::ComboBox, u"Klasyfikacja czasu przezbrajnia"_qs);
    row("CheckBox1", QAccessible::CheckBox, u"Na wykresie pomiń postawę czasu"_qs);
    row("AdvSmoothGauge1", QAccessible::Dial, u"OEE w procentach"_qs);
    row("Image1", QAccessible::Graphic, u"Wykres strat czasu"_qs);
    row("HTMLabel3", QAccessible::StaticText, u"Artykuł  Wskaźnik OEE - Teoria i praktyka "_qs);
    row("AdvOfficeStatusBar1", QAccessible::StatusBar, u"Pasek stanu"_qs);
    row("Label12", QAccessible::StaticText, u"Czas nieozanczony (czas zamówiony - pozostałe czasy) :  01:00:00"_qs);
}

void TestAccessibility::everyControlHasNameAndRole()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    // findChild searches the whole tree under the form, so controls nested in panels are found
    // too.
    QObject* object = form->findChild<QObject*>(control);
    QVERIFY(object);
    QAccessibleInterface* i = iface(object);
    QVERIFY(i && i->isValid());
    QCOMPARE(int(i->role()), role);
    QCOMPARE(i->text(QAccessible::Name), name);
    // Reachable from the window, as a screen reader walks the tree.
    QCOMPARE(i->parent()->object(), form.get());
    // The window must also list this interface among its children; a negative index would make the
    // link one-way for a reader walking down.
    QVERIFY(i->parent()->indexOfChild(i) >= 0);
}

void TestAccessibility::fieldsReadAndSetTheirNumbers_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("text");

    // The cycle time row expects "2,00": two decimals with the comma from the default locale.
    QTest::newRow("ordered time") << u"SpinEdit1"_qs << 480.0 << 0.0 << 9999999.0 << 1.0 << u"480"_qs;
    QTest::newRow("breakdown count") << u"SpinEdit11"_qs << 2.0 << 1.0 << 9999999.0 << 1.0 << u"2"_qs;
    QTest::newRow("cycle time") << u"AdvSpinEdit1"_qs << 2.0 << 0.1 << 999999.0 << 0.1 << u"2,00"_qs;
}

void TestAccessibility::fieldsReadAndSetTheirNumbers()
{
    QFETCH(QString, control);
    QFETCH(double, value);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(QString, text);

    QAccessibleInterface* i = iface(form->findChild<QObject*>(control));
    QAccessibleValueInterface* v = i->valueInterface();
    QVERIFY(v);
    QCOMPARE(v->currentValue().toDouble(), value);
    QCOMPARE(v->minimumValue().toDouble(), minimum);
    QCOMPARE(v->maximumValue().toDouble(), maximum);
    QCOMPARE(v->minimumStepSize().toDouble(), step);
    QCOMPARE(i->text(QAccessible::Value), text);
    // A field a reader reports as read-only or unreachable by keyboard fails here even if its
    // numbers are right.
    QVERIFY(i->state().editable && i->state().focusable);

    // Setting a value is typing it: the range applies, and the window recalculates.
    v->setCurrentValue(maximum * 10);
    // Ten times the maximum is clamped to the maximum, for example 9999999 for the ordered time.
    QCOMPARE(v->currentValue().toDouble(), maximum);
}

void TestAccessibility::resultsReadAsPlainText()
{
    // The expected name keeps the label's line breaks and leading spaces but none of its markup.
    QCOMPARE(nameOf(form->HTMLabel2),
        u"średni czas awarii:\n  MTTR: 00:22:30\n\nśredni czas między awariami:\n  MTBF: 04:00:00"_qs);
    // The description is a short summary, kept apart from the full result text.
    QCOMPARE(iface(form->HTMLabel2)->text(QAccessible::Description), u"MTTR i MTBF"_qs);
    // An indent reads as a tab between the columns, never as glued words.
    QVERIFY2(nameOf(form->HTMLabel4).startsWith(u"Czas Operacyjny:\t07:10:00\tRezerwa:00:50:00\n"_qs),
        qPrintable(nameOf(form->HTMLabel4)));
    // A '<' would mean a tag leaked into what a reader speaks.
    QVERIFY(!nameOf(form->HTMLabel1).contains(u'<'));

    QAccessibleInterface* dial = iface(form->AdvSmoothGauge1);
    // The dial's accessible value must equal the widget's own value.
    QCOMPARE(dial->valueInterface()->currentValue().toDouble(), form->AdvSmoothGauge1->value());
    QCOMPARE(dial->valueInterface()->maximumValue().toDouble(), 100.0);
    QVERIFY2(dial->text(QAccessible::Value).endsWith(u" %"_qs), qPrintable(dial->text(QAccessible::Value)));
    // The initial inputs give an OEE above 50.
    QVERIFY(form->AdvSmoothGauge1->value() > 50);

    // The status bar: one text child a panel, links inside.
    QAccessibleInterface* bar = iface(form->AdvOfficeStatusBar1);
    // One child per panel: panel 1 is plain text, panel 2 is empty, and panels 0 and 3 hold
    // markup.
    QCOMPARE(bar->childCount(), 4);
    QCOMPARE(bar->child(1)->text(QAccessible::Name), u"ver. 1.2"_qs);
    QCOMPARE(bar->child(1)->role(), QAccessible::StaticText);
    QVERIFY(bar->child(0)->text(QAccessible::Name).startsWith(u"Zobacz także "_qs));
    QVERIFY(!bar->child(0)->text(QAccessible::Name).contains(u'<'));
    QCOMPARE(bar->child(2)->text(QAccessible::Name), QString());
    // Navigation must work both ways, from the bar to its child and back, and by index.
    QCOMPARE(bar->child(0)->parent(), bar);
    QCOMPARE(bar->indexOfChild(bar->child(3)), 3);
}

void TestAccessibility::comboAndItemsReadPlainText()
{
    QAccessibleInterface* combo = iface(form->HTMLComboBox1);
    QCOMPARE(combo->text(QAccessible::Value), u"Jest stratą powyżej czasu normatywnego:"_qs);
    // The combo's first child is its item list, and each item's name must carry no markup.
    QAccessibleInterface* list = combo->child(0);
    QVERIFY(list);
    QStringList items;
    for (int i = 0; i < list->childCount(); ++i)
        items << list->child(i)->text(QAccessible::Name);
    QCOMPARE(items,
        (QStringList { u"Nie jest stratą"_qs, u"Jest stratą"_qs, u"Jest stratą powyżej czasu normatywnego:"_qs }));
    // The show-menu action lets a reader open the list without a pointer.
    QVERIFY(combo->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}

void TestAccessibility::linksAreActionable()
{
    QAccessibleInterface* article = iface(form->HTMLabel3);
    QCOMPARE(article->childCount(), 1);
    QAccessibleInterface* link = article->child(0);
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), u"Wskaźnik OEE - Teoria i praktyka "_qs);
    QVERIFY(link->text(QAccessible::Description).endsWith(u"/pliki/oee.pdf"_qs));
    QCOMPARE(link->parent(), article);
    // The link lies inside the label, and hit-testing at its centre returns the link, so
    // pointer-based readers find it as well.
    QVERIFY(article->rect().contains(link->rect()));
    QCOMPARE(article->childAt(link->rect().center().x(), link->rect().center().y()), link);
    // The press goes to the shell handler from init, which records the URL and reports success.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.front().endsWith(u"/pliki/oee.pdf"_qs));

    QAccessibleInterface* panel = iface(form->AdvOfficeStatusBar1)->child(3);
    QCOMPARE(panel->childCount(), 1);
    QCOMPARE(panel->child(0)->parent(), panel);
    QCOMPARE(
        panel->child(0)->text(QAccessible::Name), platform::markup::plainText(form->AdvOfficeStatusBar1->panelText(3)));
    panel->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Two entries, because the article link above added the first.
    QCOMPARE(opened.size(), 2);
    // Plain text panels have no links.
    QCOMPARE(iface(form->AdvOfficeStatusBar1)->child(1)->childCount(), 0);
}

void TestAccessibility::chartDescribesItsRows()
{
    // Five rows, one per chart bar, with percentages in the Polish number format.
    QCOMPARE(iface(form->Image1)->text(QAccessible::Description),
        u"Czas Zamówiony: 100%\nCzas Operacyjny: 89,58%\nDOSTĘPNOŚĆ: 83,72%\nWYKORZYSTANIE: 83,33%\n"
        "JAKOŚĆ: 97,78%"_qs);
    // Space toggles the check box as a keyboard user would.
    QTest::keyClick(form->CheckBox1, Qt::Key_Space);
    QVERIFY(form->CheckBox1->isChecked());
    // With the check box set, three of the five rows remain.
    QCOMPARE(iface(form->Image1)->text(QAccessible::Description).split(u'\n').size(), 3);
}

void TestAccessibility::changesAreAnnouncedOnlyWhenTheyHappen()
{
    // Recording starts here and ends when the recorder leaves scope at the end of the test.
    EventRecorder recorder;
    // The platform reports listening only while at least this recorder exists.
    QVERIFY(platform::accessibility::listening());

    // Pieces per cycle recalculates, but no result changes: only the field is announced.
    form->SpinEdit10->setValue(3);
    QCOMPARE(recorder.seen(QAccessible::ValueChanged), QStringList { u"SpinEdit10"_qs });
    QCOMPARE(recorder.seen(QAccessible::NameChanged), QStringList {});

    recorder.clear();
    // 330 minutes of working time change the results. The field and the dial announce new values,
    // and the result labels announce new names.
    form->SpinEdit7->setValue(330);
    const QStringList values = recorder.seen(QAccessible::ValueChanged);
    QVERIFY2(values.contains(u"SpinEdit7"_qs) && values.contains(u"AdvSmoothGauge1"_qs), qPrintable(values.join(u' ')));
    const QStringList names = recorder.seen(QAccessible::NameChanged);
    for (const char* result : { "HTMLabel1", "HTMLabel4" })
        QVERIFY2(names.contains(QString::fromLatin1(result)), qPrintable(names.join(u' ')));
    // MTTR and MTBF do not depend on the working time.
    QVERIFY(!names.contains(u"HTMLabel2"_qs));
    // The dial's accessible value must already match after recalculation, not lag behind.
    QCOMPARE(iface(form->AdvSmoothGauge1)->valueInterface()->currentValue().toDouble(), form->AdvSmoothGauge1->value());

    // The keyboard goes to the editor inside a field; the reader hears of the field.
    form->SpinEdit2->setFocus(Qt::TabFocusReason);
    // QTRY_VERIFY retries because the focus event can arrive after setFocus returns.
    QTRY_VERIFY(recorder.seen(QAccessible::Focus).contains(u"SpinEdit2"_qs));
    QVERIFY(iface(form->SpinEdit2)->state().focused);
}

void TestAccessibility::timeDialogFieldsAreNamed()
{
    // The dialog is constructed but never shown or executed; only its interfaces and Setup are
    // checked.
    TKP_DLL_D_TIMEC1 dialog(form.get());
    const std::pair<platform::TSpinEdit*, QString> fields[]
        = { { dialog.SpinEdit1, u"Dni"_qs }, { dialog.SpinEdit2, u"Godzin"_qs }, { dialog.SpinEdit3, u"Minut"_qs } };
    for (const auto& [field, name] : fields) {
        QCOMPARE(iface(field)->role(), QAccessible::SpinBox);
        QCOMPARE(nameOf(field), name);
    }
    QCOMPARE(nameOf(dialog.XiButton1), u"OK"_qs);
    QCOMPARE(nameOf(dialog.XiButton2), u"Wyczyść"_qs);
    // Setup spreads start over the day, hour and minute fields; for 90000 the hours field must
    // read 1.
    dialog.start = 90000;
    dialog.Setup();
    QCOMPARE(iface(dialog.SpinEdit2)->valueInterface()->currentValue().toInt(), 1);
}

// Must be called before the key press that opens the dialog. That press blocks in the modal dialog
// until it closes, so only a timer set up earlier can act inside it.
void TestAccessibility::whenDialogOpens(std::function<void(TKP_DLL_D_TIMEC1*)> inDialog)
{
    // Polls, so the dialog's own event loop runs it; gives up after five seconds.
    auto* timer = new QTimer(form.get());
    // Shared, so the lambda, which outlives this call, keeps the deadline alive.
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    // The timer is the context object, so the connection and lambda end when the timer is deleted.
    connect(timer, &QTimer::timeout, timer, [timer, deadline, inDialog] {
        auto* dialog = qobject_cast<TKP_DLL_D_TIMEC1*>(QApplication::activeModalWidget());
        // Requires the modal widget to be the time dialog and also the active window, so keys sent
        // from inDialog reach it.
        if (dialog && dialog->isActiveWindow()) {
            // Stopped first, so no second tick starts the callback again while inDialog's own key
            // presses run nested events.
            timer->stop();
            // A dialog the keys failed to close is closed here, so the test fails, not hangs.
            QTimer::singleShot(3000, dialog, [dialog] {
                QWARN("the time dialog was still open");
                dialog->reject();
            });
            // Runs while the dialog is still open and modal.
            inDialog(dialog);
            // deleteLater rather than delete, because this code runs inside the timer's own
            // timeout signal.
            timer->deleteLater();
        } else if (deadline->hasExpired()) {
            // Without a dialog after five seconds, inDialog never runs; the caller's flag stays
            // false and its check fails.
            timer->deleteLater();
        }
    });
    timer->start(20);
}

void TestAccessibility::buttonsPressWithSpaceAndEnter()
{
    // 100 minutes of changeover appear in the dialog as 1 hour and 40 minutes, the values the
    // callback checks.
    form->SpinEdit3->setValue(100);
    // Each of the three keys must open the dialog by itself.
    for (int key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        bool seen = false;
        // Set up before the click, because the click returns only after the dialog has closed.
        whenDialogOpens([&seen](TKP_DLL_D_TIMEC1* dialog) {
            seen = dialog->SpinEdit3->value() == 40 && dialog->SpinEdit2->value() == 1;
            // Rejected, so the dialog does not write a value back into the field.
            dialog->reject();
        });
        form->XiButton4->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->XiButton4, Qt::Key(key));
        QVERIFY2(seen, qPrintable(QString::number(key)));
        // Restores the field for the next key.
        form->SpinEdit3->setValue(100);
    }

    // The button's press action recomputes working time, which must come out as 300 minutes.
    iface(form->XiButton2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(form->SpinEdit7->value(), 300);
}

void TestAccessibility::dropDownButtonOpensOnlyWithMenuKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("drops");

    // Keys that press an ordinary button must not open the menu. Only Alt+Down, F4, Shift+F10 and
    // Menu open it.
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << false;
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
    QTest::newRow("F4") << int(Qt::Key_F4) << 0 << true;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Menu") << int(Qt::Key_Menu) << 0 << true;
}

void TestAccessibility::dropDownButtonOpensOnlyWithMenuKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, drops);
    platform::TXiButton* button = form->XiButton11;
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (!drops) {
        // A fixed 50 ms wait gives a wrongly opened menu time to appear before the check that it
        // did not.
        QTest::qWait(50);
        QVERIFY(!form->PopupMenu1->isVisible());
        return;
    }
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    // At the button, where the eye already is; not at a pointer that may be anywhere.
    QCOMPARE(form->PopupMenu1->geometry().topLeft(), button->mapToGlobal(QPoint(0, button->height())));
    // Escape closes the menu, so the next row starts with no popup open.
    QTest::keyClick(form->PopupMenu1, Qt::Key_Escape);
    QTRY_VERIFY(!form->PopupMenu1->isVisible());
}

void TestAccessibility::focusedButtonLooksDifferent()
{
    // Without focus, the first grab shows the button's plain look.
    form->XiButton2->clearFocus();
    const QImage plain = form->XiButton2->grab().toImage();
    form->XiButton2->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form->XiButton2->hasFocus());
    const QImage focused = form->XiButton2->grab().toImage();
    // Any difference in pixels counts; the test does not say what the focus mark looks like.
    QVERIFY(plain != focused);
    // Setting OEE_TEST_SAVE_LOOKS to a directory saves a grab of the whole window there for
    // inspection.
    if (!qEnvironmentVariableIsEmpty("OEE_TEST_SAVE_LOOKS"))
        form->grab().save(qEnvironmentVariable("OEE_TEST_SAVE_LOOKS") + u"/focused-button.png"_qs);
}

void TestAccessibility::keyboardOnlyWalkthrough()
{
    QVERIFY(tabTo(u"SpinEdit1"_qs));
    // 600 minutes in the ordered field show as 10 hours in the dialog opened next.
    typeOver(u"600"_qs);
    // The ordered time through the time dialog: 10 hours and 30 minutes, confirmed with Enter.
    QVERIFY(tabTo(u"XiButton1"_qs));
    // Stays false if the dialog never opens or shows the wrong hours.
    bool dialogSeen = false;
    whenDialogOpens([&dialogSeen](TKP_DLL_D_TIMEC1* dialog) {
        dialogSeen = dialog->SpinEdit2->value() == 10;
        // At most five tabs to reach the minutes field inside the dialog.
        for (int i = 0; i < 5 && focusedName() != u"SpinEdit3"; ++i)
            press(Qt::Key_Tab);
        typeOver(u"30"_qs);
        // Return confirms 10 hours and 30 minutes, so the ordered field becomes 630.
        press(Qt::Key_Return);
    });
    // Opens the dialog; this call returns only after the callback's Return has closed it.
    press(Qt::Key_Return);
    QVERIFY(dialogSeen);
    QCOMPARE(form->SpinEdit1->value(), 630);
    // The keyboard is back on the button.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Focus returns after the dialog closes, so the check retries instead of reading it at once.
    QTRY_COMPARE(focusedName(), u"XiButton1"_qs);

    // Typed in this order, each field following the previous one in the tab chain. "2,5" uses the
    // decimal comma.
    const std::pair<const char*, const char*> fields[] = {
        { "SpinEdit2", "40" },
        { "SpinEdit3", "25" },
        { "SpinEdit5", "15" },
        { "SpinEdit6", "50" },
        { "SpinEdit7", "300" },
        { "SpinEdit8", "150" },
        { "SpinEdit9", "20" },
        { "SpinEdit4", "9000" },
        { "AdvSpinEdit1", "2,5" },
        { "SpinEdit10", "4" },
        { "SpinEdit11", "3" },
    };
    for (const auto& [name, text] : fields) {
        QVERIFY2(tabTo(QString::fromLatin1(name)), name);
        typeOver(QString::fromLatin1(text));
    }
    QVERIFY(tabTo(u"HTMLComboBox1"_qs));
    // Up moves the combo from its initial third item, index 2, to index 1.
    press(Qt::Key_Up);
    QCOMPARE(form->HTMLComboBox1->itemIndex(), 1);
    QVERIFY(tabTo(u"CheckBox1"_qs));
    press(Qt::Key_Space);
    QVERIFY(form->CheckBox1->isChecked());

    // The three solvers: working time from the button, then cycle time and quantity from its menu.
    QVERIFY(tabTo(u"XiButton2"_qs));
    // Return presses the focused button, running the working-time solver.
    press(Qt::Key_Return);
    QCOMPARE(form->SpinEdit7->value(), 94); // 2250 cycles x 2.5 s = 93.75 min
    QVERIFY(tabTo(u"XiButton11"_qs));
    // Alt+Down opens the menu, which then takes the following keys through press.
    press(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    // Two Downs then Return choose the cycle-time solver.
    press(Qt::Key_Return);
    QTRY_VERIFY(!form->PopupMenu1->isVisible());
    QCOMPARE(form->AdvSpinEdit1->text(), u"2,51"_qs); // 5640 s / 2250 cycles
    // Shift+F10 reopens the same menu from the keyboard; one Down then picks the quantity solver.
    press(Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QTRY_VERIFY(!form->PopupMenu1->isVisible());
    QCOMPARE(form->SpinEdit4->value(), 8988); // 5640 s / single(2.51 / 4)
    // None of the solvers showed a message.
    QVERIFY(shown.isEmpty());

    // The results are those of the same inputs set directly.
    TForm1 reference;
    // The solver outputs 94 and 8988 are entered here as plain values, along with the cycle time
    // of 2.51.
    const std::pair<platform::TSpinEdit*, int> values[] = {
        { reference.SpinEdit1, 630 },
        { reference.SpinEdit2, 40 },
        { reference.SpinEdit3, 25 },
        { reference.SpinEdit5, 15 },
        { reference.SpinEdit6, 50 },
        { reference.SpinEdit7, 94 },
        { reference.SpinEdit8, 150 },
        { reference.SpinEdit9, 20 },
        { reference.SpinEdit4, 8988 },
        { reference.SpinEdit10, 4 },
        { reference.SpinEdit11, 3 },
    };
    for (const auto& [field, value] : values)
        field->setValue(value);
    reference.AdvSpinEdit1->setValue(2.51);
    reference.HTMLComboBox1->setItemIndex(1);
    reference.CheckBox1->setChecked(true);
    // The reference window's recalculation runs once, after all inputs are in place.
    reference.Przelicz();
    QCOMPARE(form->Label12->text(), reference.Label12->text());
    QCOMPARE(form->HTMLabel1->htmlText(), reference.HTMLabel1->htmlText());
    QCOMPARE(form->HTMLabel2->htmlText(), reference.HTMLabel2->htmlText());
    QCOMPARE(form->HTMLabel4->htmlText(), reference.HTMLabel4->htmlText());
    QCOMPARE(form->AdvSmoothGauge1->value(), reference.AdvSmoothGauge1->value());
    // The chart is compared pixel for pixel.
    QCOMPARE(form->Image1->Picture()->image(), reference.Image1->Picture()->image());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
