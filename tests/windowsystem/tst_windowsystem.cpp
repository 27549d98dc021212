// Focus around the modal windows of the main window. Run by CTest on the offscreen
// platform and by windowsystem.sh on a real X server, with and without a window manager,
// where what Qt is told about activation comes from the server.
#include "platform/Message.h"
#include "platform/gui/ErrorHandler.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/SpinEdit.h"
#include "platform/gui/XiButton.h"
#include "ui/UKP_DLL_D_TIMEC1.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using platform::TSpinEdit;

namespace {

// Runs `action` on the modal window once it is up (from inside its modal loop), so that a
// window that stays open fails the test instead of hanging it.
class OnModal {
public:
    explicit OnModal(std::function<void(QWidget*)> action)
        : action_(std::move(action))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            ++seen_;
            action_(modal);
        });
        timer_.start(20);
    }
    int seen() const { return seen_; }

private:
    std::function<void(QWidget*)> action_;
    QTimer timer_;
    int seen_ = 0;
};

// Whether the keyboard reaches `window`: on an X server the server's input focus must be
// on it (Qt's own idea of the active window is not enough), elsewhere Qt's.
bool keyboardGoesTo(const QWidget* window)
{
    if (!window->isActiveWindow())
        return false;
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return true;
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowfocus") });
    if (!xdotool.waitForFinished(5000))
        return false;
    return xdotool.readAllStandardOutput().trimmed().toULongLong() == window->winId();
}

QString focusName()
{
    const QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

} // namespace

class TestWindowSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void errorBoxGivesTheFocusBack();
    void timeDialogGivesTheFocusBack_data();
    void timeDialogGivesTheFocusBack();

private:
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<platform::ScopedMessageHandler> boxes_;
    QStringList shown_;
};

void TestWindowSystem::init()
{
    shown_.clear();
    boxes_ = std::make_unique<platform::ScopedMessageHandler>([this](const QString& text) {
        shown_ << text;
        platform::ShowMessageBox(text);
    });
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestWindowSystem::cleanup()
{
    form_.reset();
    boxes_.reset();
}

// A breakdown count typed as 0 raises the division error once; the field keeps the focus
// when the box closes, and moving to another field applies its minimum as leaving does.
void TestWindowSystem::errorBoxGivesTheFocusBack()
{
    TSpinEdit* count = form_->SpinEdit11;
    count->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(count->hasFocus());
    QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(count, Qt::Key_Backspace);

    const OnModal closer([](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::keyClicks(count, QStringLiteral("0"));
    QCOMPARE(shown_.size(), 1);
    QTRY_VERIFY2(keyboardGoesTo(form_.get()), qPrintable(focusName()));
    QTRY_COMPARE(focusName(), count->objectName());
    QCOMPARE(count->text(), QStringLiteral("0"));

    QTest::mouseClick(form_->SpinEdit4, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_COMPARE(focusName(), form_->SpinEdit4->objectName());
    QCOMPARE(count->text(), QStringLiteral("1"));
    QTest::keyClicks(form_->SpinEdit4, QStringLiteral("5"));
    QCOMPARE(shown_.size(), 1);
    QVERIFY(form_->HTMLabel2->htmlText().contains(QStringLiteral("MTBF:</b> 08:00:00")));
}

void TestWindowSystem::timeDialogGivesTheFocusBack_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("field");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "45";
    QTest::newRow("Enter") << int(Qt::Key_Return) << "225";
}

// The "..." button that opened the dialog has the focus again, and Tab goes on from it.
void TestWindowSystem::timeDialogGivesTheFocusBack()
{
    QFETCH(int, key);
    QFETCH(QString, field);
    platform::TXiButton* button = form_->XiButton7;
    const OnModal driver([key](QWidget* modal) {
        auto* dialog = qobject_cast<TKP_DLL_D_TIMEC1*>(modal);
        if (!dialog)
            return;
        dialog->SpinEdit2->setFocus();
        QTest::keyClick(dialog->SpinEdit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->SpinEdit2, QStringLiteral("3"));
        QTest::keyClick(dialog->SpinEdit2, Qt::Key(key));
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(driver.seen() > 0);
    QCOMPARE(form_->SpinEdit6->text(), field);
    QTRY_VERIFY2(keyboardGoesTo(form_.get()), qPrintable(focusName()));
    QTRY_COMPARE(focusName(), button->objectName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), form_->XiButton8->objectName());
    QVERIFY(shown_.isEmpty());
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    TestWindowSystem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsystem.moc"
