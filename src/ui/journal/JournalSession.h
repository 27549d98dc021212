#pragma once

#include "journal/Settings.h"
#include "journal/Store.h"
#include "ui/Recalculation.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace journalui {

class JournalWindow;

// What the session needs of the store's side; the program uses defaultBackend(), tests
// give their own.
struct JournalBackend {
    std::function<std::unique_ptr<journal::Store>(const journal::Connection&)> open;
    std::function<void(const journal::Connection&)> test;
    std::function<journal::Settings()> load;
    std::function<void(const journal::Settings&)> save;
};
JournalBackend defaultBackend();

// The journal as the calculator window uses it: created when the user first asks for it,
// it opens the store on demand (asking a server's password once per session when it is not
// kept), asks the description of a run to save, shows the journal window and its
// settings. A journal that cannot be opened is reported and the calculator works on.
class JournalSession : public QObject {
    Q_OBJECT

public:
    // Asks for a password; none when the user cancels.
    using PasswordPrompt = std::function<std::optional<QString>(QWidget*, const QString& prompt)>;

    JournalSession(QWidget* window, JournalBackend backend);
    ~JournalSession() override;

    void setPasswordPrompt(PasswordPrompt prompt) { askPassword_ = std::move(prompt); }

    // Asks for the description of the run and stores it with its results.
    void saveRun(const recalculation::Inputs& inputs);
    // Shows the journal window, opening the store first; null when it cannot be opened.
    JournalWindow* showJournal();
    void showSettings();

    // The open store, opened now if need be; null after reporting why it cannot be.
    journal::Store* store();
    JournalWindow* journalWindow() const;

Q_SIGNALS:
    void runOpened(const journal::StoredRun& run);

private:
    const journal::Settings& settings();
    void closeStore();

    QWidget* window_;
    JournalBackend backend_;
    PasswordPrompt askPassword_;
    std::optional<journal::Settings> settings_;
    std::optional<QString> sessionPassword_;
    std::unique_ptr<journal::Store> store_;
    QPointer<JournalWindow> journalWindow_;
};

} // namespace journalui
