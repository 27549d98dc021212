/*
 * Holds the calculator's link to the journal. Settings are loaded on first use and the store is
 * opened lazily through the backend. When the settings do not keep a server password, it is asked
 * once per session. The journal window is created once and tracked with a QPointer, because it
 * deletes itself on close. Saving a run and showing the window both go through store(), so they
 * share one store until a settings change closes it along with the window.
 */
#include "ui/journal/JournalSession.h"

#include "platform/Clock.h"
#include "platform/Message.h"
#include "runs/Run.h"
#include "ui/journal/DescriptionDialog.h"
#include "ui/journal/JournalWindow.h"
#include "ui/journal/SettingsDialog.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QWidget>

namespace journalui {

namespace {

// This is the default PasswordPrompt: a masked input dialog. It returns nullopt on cancel, and
// otherwise the typed text, which may be empty.
std::optional<QString> askWithDialog(QWidget* parent, const QString& prompt)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Hasło dziennika"));
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Anuluj"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString unavailable(const QString& why)
{
    return QStringLiteral("Dziennik jest niedostępny: %1").arg(why);
}

} // namespace

JournalSession::JournalSession(QWidget* window, JournalBackend backend)
    : window_(window)
    , backend_(std::move(backend))
    , askPassword_(askWithDialog)
{
}

JournalSession::~JournalSession()
{
    // The window reads the store: it goes first.
    delete journalWindow_.data();
}

JournalWindow* JournalSession::journalWindow() const
{
    return journalWindow_;
}

const journal::Settings& JournalSession::settings()
{
    // Settings are loaded once. A failed load is reported and defaults are used for the rest of
    // the session; the load is not retried.
    if (!settings_) {
        try {
            settings_ = backend_.load();
        } catch (const journal::Error& e) {
            platform::ShowMessage(e.message());
            settings_ = journal::Settings {};
        }
    }
    return *settings_;
}

journal::Store* JournalSession::store()
{
    if (store_)
        return store_.get();
    journal::Connection where = settings().connection;
    // An embedded store or a kept password needs no prompt. Otherwise the session password is
    // asked for once and reused.
    if (!where.embedded() && !settings().passwordKept) {
        if (!sessionPassword_) {
            sessionPassword_ = askPassword_(
                window_, QStringLiteral("Hasło użytkownika %1 na serwerze %2:").arg(where.user, where.host));
            // Cancelling opens nothing and reports nothing; the next call asks again.
            if (!sessionPassword_)
                return nullptr;
        }
        where.password = *sessionPassword_;
    }
    try {
        // The opened store is kept in store_, so later calls return it without opening again.
        store_ = backend_.open(where);
    } catch (const journal::Error& e) {
        // A refused password is asked again next time.
        sessionPassword_.reset();
        platform::ShowMessage(unavailable(e.message()));
        return nullptr;
    }
    return store_.get();
}

void JournalSession::closeStore()
{
    // The window goes before the store it reads. The QPointer reads null when the window has
    // already closed, and deleting null does nothing.
    delete journalWindow_.data();
    store_.reset();
}

void JournalSession::saveRun(const recalculation::Inputs& inputs)
{
    journal::Store* s = store();
    if (!s)
        return;
    QStringList lines;
    runs::Description proposed;
    try {
        lines = s->lines();
        // Both reads happen before the dialog, so a failing store is reported without the dialog
        // being shown. The last line used is proposed.
        proposed.line = s->lastLine();
    } catch (const journal::Error& e) {
        platform::ShowMessage(unavailable(e.message()));
        return;
    }
    const QDateTime now = platform::toQDateTime(platform::Clock::now());
    proposed.date = now.date();
    // The proposed start drops the seconds; 14:37:52 becomes 14:37.
    proposed.start = QTime(now.time().hour(), now.time().minute());

    // The results are computed once and saved with whatever description the dialog passes to keep.
    const runs::Results results = runs::compute(inputs);
    // The store stamps the moment of saving and the user.
    const auto keep = [&](const runs::Description& d) { s->save(runs::Run { d, inputs, results }); };
    DescriptionDialog dialog(QStringLiteral("Zapisz w dzienniku"), lines, proposed, keep, window_);
    // An open window is refreshed only after the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted && journalWindow_)
        journalWindow_->refresh();
}

JournalWindow* JournalSession::showJournal()
{
    if (!journalWindow_) {
        journal::Store* s = store();
        if (!s)
            return nullptr;
        journalWindow_ = new JournalWindow(*s, window_);
        // The window deletes itself on close; journalWindow_ then reads null and the next call
        // builds a new window.
        journalWindow_->setAttribute(Qt::WA_DeleteOnClose);
        connect(journalWindow_, &JournalWindow::runOpened, this, &JournalSession::runOpened);
    }
    journalWindow_->show();
    journalWindow_->raise();
    journalWindow_->activateWindow();
    return journalWindow_;
}

void JournalSession::showSettings()
{
    SettingsDialog dialog(settings().connection, settings().passwordKept, backend_.test, window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const journal::Settings chosen { dialog.connection(), dialog.keepPassword() };
    journal::Settings kept = chosen;
    // A password that is not to be kept is cleared from what is saved, while chosen still holds it
    // for this session.
    if (!kept.passwordKept)
        kept.connection.password.clear();
    try {
        backend_.save(kept);
    } catch (const journal::Error& e) {
        platform::ShowMessage(e.message());
        return;
    }
    // Captured before closeStore deletes the window, so that a window that was visible comes back
    // on the new connection.
    const bool reopen = journalWindow_ && journalWindow_->isVisible();
    closeStore();
    settings_ = kept;
    // The password just tried serves this session.
    sessionPassword_ = chosen.connection.embedded() ? std::nullopt : std::optional<QString>(chosen.connection.password);
    if (reopen)
        showJournal();
}

} // namespace journalui
