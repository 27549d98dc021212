// Hostile text typed and pasted into every field of the main window and of the time dialog:
// nothing escapes the error handler, the results shown are those of the value the field
// reads, and leaving the field applies its range.
#include "platform/Message.h"
#include "platform/Numbers.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/SpinEdit.h"
#include "ui/Recalculation.h"
#include "ui/TimeSplit.h"
#include "ui/UKP_DLL_D_TIMEC1.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QTest>

#include <memory>
#include <vector>

using platform::TAdvSpinEdit;
using platform::TSpinEdit;
using namespace recalculation;

namespace {

// How enter puts the text in: key by key or from the clipboard.
enum class Entry { Typed, Pasted };

// Replaces the field's whole text with `text` the way a user does: everything selected,
// then typed over or pasted over. What the field refuses leaves the old text.
void enter(QWidget* field, const QString& text, Entry how)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (how == Entry::Typed) {
        // QTest::keyClicks knows ASCII only; other characters come as text without a key.
        for (const QChar c : text) {
            // Code points below 0x80 go through keyClick; the rest, including a lone surrogate, go
            // one by one as text.
            if (c.unicode() < 0x80)
                QTest::keyClick(field, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    } else {
        // Pasting replaces the selection made by Ctrl+A.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
}

// tag names the case in failure messages.
struct BadText {
    const char* tag;
    QString text;
};

// The 32-bit cases are INT32_MAX + 1 and INT32_MIN − 1; "40 digits" repeats ten digits 4 times.
std::vector<BadText> badTexts()
{
    return {
        { "letters", QStringLiteral("abcXYZ") },
        { "signs", QStringLiteral("+-+") },
        { "minus alone", QStringLiteral("-") },
        { "negative", QStringLiteral("-17") },
        { "blanks", QStringLiteral("  1 2  ") },
        { "40 digits", QStringLiteral("1234567890").repeated(4) },
        { "40 digits negative", QStringLiteral("-") + QStringLiteral("9").repeated(40) },
        { "just past 32 bits", QStringLiteral("2147483648") },
        { "just below 32 bits", QStringLiteral("-2147483649") },
        { "Arabic-Indic digits", QStringLiteral("\u0661\u0662\u0663") },
        { "full-width digits", QStringLiteral("\uFF11\uFF12\uFF13") },
        { "lone surrogate", QStringLiteral("1") + QChar(0xD800) + QStringLiteral("2") },
        { "decimal", QStringLiteral("3,5") },
        { "100,000 characters", QStringLiteral("9").repeated(100000) },
    };
}

bool typedToo(const BadText& bad)
{
    return bad.text.size() <= 64; // 100,000 keystrokes, each recalculating, would take minutes
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowFields();
    void timeDialogFields();

private:
    // The eleven whole-number fields of the main window.
    std::vector<TSpinEdit*> wholeFields() const;
    // Builds times from the minute fields, converted to seconds; SpinEdit4 takes no part.
    Times times() const;
    // Every result that depends on the whole-number fields shows what they read.
    void verifyResults(const QString& where);
    // The reject recovery time shows what the cycle time field reads, once a change of
    // another control has recalculated.
    void verifyRecoveryTime(const QString& where);

    // Created in init and dropped in cleanup, after the form, so reports during teardown still
    // reach messages.
    std::unique_ptr<platform::ScopedMessageHandler> recorder;
    std::unique_ptr<TForm1> form;
    QStringList messages;
};

void TestBadInput::initTestCase()
{
    // In the Polish locale the decimal separator is a comma, so "3,5" is a well-formed decimal
    // there.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

void TestBadInput::init()
{
    messages.clear();
    recorder = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) { messages << text; });
    // A new, active form per test so key clicks reach its fields.
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestBadInput::cleanup()
{
    form.reset();
    recorder.reset();
}

std::vector<TSpinEdit*> TestBadInput::wholeFields() const
{
    return { form->SpinEdit1, form->SpinEdit2, form->SpinEdit3, form->SpinEdit4, form->SpinEdit5, form->SpinEdit6,
        form->SpinEdit7, form->SpinEdit8, form->SpinEdit9, form->SpinEdit10, form->SpinEdit11 };
}

Times TestBadInput::times() const
{
    Times t;
    t.ordered = minutesToSeconds(form->SpinEdit1->value());
    t.planned = minutesToSeconds(form->SpinEdit2->value());
    t.changeover = minutesToSeconds(form->SpinEdit3->value());
    t.unplanned = minutesToSeconds(form->SpinEdit5->value());
    t.breakdowns = minutesToSeconds(form->SpinEdit6->value());
    t.working = minutesToSeconds(form->SpinEdit7->value());
    return t;
}

void TestBadInput::verifyResults(const QString& where)
{
    const QByteArray at = where.toUtf8();
    const Times t = times();
    QVERIFY2(form->Label12->text() == consistencyLine(t), at);
    for (TSpinEdit* minutes : { form->SpinEdit1, form->SpinEdit2, form->SpinEdit3, form->SpinEdit5, form->SpinEdit6,
             form->SpinEdit7, form->SpinEdit9 })
        QVERIFY2(minutes->toolTip() == duration(minutesToSeconds(minutes->value())), at);
    const std::int32_t count = form->SpinEdit11->value();
    // A count of zero changes the breakdown text, so it is compared only when the count is
    // nonzero.
    if (count != 0) {
        QVERIFY2(form->HTMLabel2->htmlText() == breakdownText(t.breakdowns, t.ordered, count), at);
        QVERIFY2(messages.isEmpty(), qPrintable(where + u": "_qs + messages.join(u',')));
    } else {
        // A count that reads 0 while typed is the one error the recalculation reports.
        for (const QString& m : std::as_const(messages))
            QVERIFY2(m == u"Dzielenie zmiennoprzecinkowe przez zero."_qs
                    || m == u"Nieprawidłowa operacja zmiennoprzecinkowa."_qs,
                qPrintable(where + u": "_qs + m));
    }
    // Cleared so the next check sees only messages from the next entry.
    messages.clear();
}

void TestBadInput::verifyRecoveryTime(const QString& where)
{
    // Two toggles leave the box as it was but trigger a recalculation.
    form->CheckBox1->toggle();
    form->CheckBox1->toggle();
    // The cycle time times SpinEdit8, rounded with saturation, so large products stay in 64 bits.
    const std::int64_t recovery
        = platform::RoundSaturated(platform::extended { form->AdvSpinEdit1->value() } * form->SpinEdit8->value());
    QVERIFY2(form->HTMLabel4->htmlText().endsWith(u"<font color=\"clred\">"_qs + duration(recovery)), where.toUtf8());
}

void TestBadInput::mainWindowFields()
{
    for (const BadText& bad : badTexts()) {
        for (const Entry how : { Entry::Typed, Entry::Pasted }) {
            if (how == Entry::Typed && !typedToo(bad))
                continue;
            const QString kind = how == Entry::Typed ? u" typed into "_qs : u" pasted into "_qs;
            for (TSpinEdit* field : wholeFields()) {
                const QString where = QString::fromLatin1(bad.tag) + kind + field->objectName();
                enter(field, bad.text, how);
                verifyResults(where);
                // Tab leaves the field, which must then hold a value within its own range.
                QTest::keyClick(field, Qt::Key_Tab);
                QVERIFY2(field->value() >= field->minValue() && field->value() <= field->maxValue(), qPrintable(where));
                verifyResults(where + u", left"_qs);
            }

            TAdvSpinEdit* cycle = form->AdvSpinEdit1;
            const QString where = QString::fromLatin1(bad.tag) + kind + u"AdvSpinEdit1"_qs;
            enter(cycle, bad.text, how);
            // Even 100,000 pasted characters leave no more than 24 in the cycle field.
            QVERIFY2(cycle->text().size() <= 24, qPrintable(where));
            verifyRecoveryTime(where);
            QTest::keyClick(cycle, Qt::Key_Tab);
            // Leaving the field brings the cycle time into 0.1 to 999999.
            QVERIFY2(cycle->value() >= 0.1 && cycle->value() <= 999999.0, qPrintable(where));
            verifyRecoveryTime(where + u", left"_qs);
            QVERIFY2(messages.isEmpty(), qPrintable(where + u": "_qs + messages.join(u',')));
        }
    }
}

void TestBadInput::timeDialogFields()
{
    for (const BadText& bad : badTexts()) {
        for (const Entry how : { Entry::Typed, Entry::Pasted }) {
            if (how == Entry::Typed && !typedToo(bad))
                continue;
            // A new dialog for each case, so every field starts from what Setup gives it.
            TKP_DLL_D_TIMEC1 dialog;
            // 3 days, 4 hours and 5 minutes: 259200 + 14400 + 300 = 273900 seconds.
            dialog.start = 3 * 86400 + 4 * 3600 + 5 * 60;
            dialog.Setup();
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            for (TSpinEdit* field : { dialog.SpinEdit1, dialog.SpinEdit2, dialog.SpinEdit3 }) {
                const QString where = QString::fromLatin1(bad.tag) + u" into dialog "_qs + field->objectName();
                enter(field, bad.text, how);
                QTest::keyClick(field, Qt::Key_Tab);
                QVERIFY2(field->value() >= field->minValue() && field->value() <= field->maxValue(), qPrintable(where));
            }
            // The seconds the three fields read after leaving them, built the same way as the
            // dialog's result is checked.
            const std::int32_t expected
                = TimeSplit { dialog.SpinEdit1->value(), dialog.SpinEdit2->value(), dialog.SpinEdit3->value() }
                      .toSeconds();
            // The button click stores its result in wynik, which must equal expected.
            dialog.XiButton1Click();
            QCOMPARE(dialog.wynik, expected);
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u',')));
        }
    }
}

QTEST_MAIN(TestBadInput)
#include "tst_bad_input.moc"
