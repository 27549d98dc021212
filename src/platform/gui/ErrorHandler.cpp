/*
 * Turns an exception caught by notify() or by guarded() into one sentence and reports it through
 * ShowMessage, so the event loop keeps running. HandleException rethrows the active exception to
 * learn its type. The caption title lives in a function-local static that title() and setTitle()
 * share.
 */
#include "platform/gui/ErrorHandler.h"

#include "platform/Errors.h"
#include "platform/Message.h"

namespace platform {

namespace {

QString& applicationTitle()
{
    static QString title;
    return title;
}

QString sentence(QString text)
{
    text = text.trimmed();
    // A full stop goes only on non-empty text that lacks end punctuation: "Disk full" becomes
    // "Disk full.", while "Done!" stays as it is.
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += u'.';
    return text;
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        // The event counts as handled and the loop goes on.
        return true;
    }
}

QString TApplication::reportText(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return sentence(e->message());
    // what() is decoded as local 8-bit text.
    return sentence(QString::fromLocal8Bit(error.what()));
}

QString TApplication::title()
{
    return applicationTitle();
}

void TApplication::setTitle(const QString& title)
{
    applicationTitle() = title;
}

void TApplication::HandleException()
{
    QString text;
    try {
        // Rethrows the exception now being handled so its type can be matched; with no active
        // exception this calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        text = reportText(e);
    } catch (...) {
        text = QStringLiteral("Nieznany błąd.");
    }
    // An exception whose message is empty still reports a text.
    ShowMessage(text.isEmpty() ? QStringLiteral("Nieznany błąd.") : text);
}

} // namespace platform
