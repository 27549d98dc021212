#pragma once

#include <QApplication>
#include <QString>
#include <exception>

namespace platform {

// The application object with the default error handler: an exception that leaves an
// event handler (a platform::Error or any std::exception) ends that handler only; its
// message is reported through platform::ShowMessage and the event loop goes on. The
// catch in notify() is the last resort: handlers should run under guarded() below.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Reports the exception being handled; call from inside a catch block.
    static void HandleException();
    // The text reported for an exception: its message, ended with a full stop.
    static QString reportText(const std::exception& error);

    // The application's title, the caption of its message boxes. Kept apart from Qt's
    // application display name, which Qt would append to every window's title bar.
    static QString title();
    static void setTitle(const QString& title);
};

// Runs an event handler under the default error handler: an error ends the handler, is
// reported, and the program goes on. Qt's Gui and Widgets libraries are built without
// exception support, so an error unwinding through their frames would skip every
// destructor there (leaking, and leaving their state half changed); our widgets emit
// their signals through this, so that nothing a slot throws reaches those frames.
template <typename Handler> void guarded(Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        TApplication::HandleException();
    }
}

// Connects `signal` of `sender` to the handler method of `receiver`, run under guarded():
// onEvent(this, CheckBox1, &QCheckBox::toggled, &TForm1::SpinEdit1Change).
template <typename Receiver, typename Sender, typename Signal>
QMetaObject::Connection onEvent(Receiver* receiver, const Sender* sender, Signal signal, void (Receiver::*handler)())
{
    return QObject::connect(
        sender, signal, receiver, [receiver, handler] { guarded([receiver, handler] { (receiver->*handler)(); }); });
}

} // namespace platform
