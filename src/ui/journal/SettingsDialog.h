#pragma once

#include "journal/Store.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace journalui {

// "Ustawienia dziennika": the journal in a file on this computer or on a Firebird server
// (host, port, database path or alias, user, password). The connection is tried before
// the choice is kept; the password is kept only when the user ticks the box.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // Tries a connection; raises journal::Error with the reason when it fails.
    using Tester = std::function<void(const journal::Connection&)>;

    SettingsDialog(const journal::Connection& current, bool passwordKept, Tester tester, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    journal::Connection connection() const;
    bool keepPassword() const;

    QRadioButton* embeddedChoice() const { return embedded_; }
    QRadioButton* serverChoice() const { return server_; }
    QLineEdit* hostField() const { return host_; }
    QSpinBox* portField() const { return port_; }
    QLineEdit* databaseField() const { return database_; }
    QLineEdit* userField() const { return user_; }
    QLineEdit* passwordField() const { return password_; }
    QCheckBox* keepPasswordBox() const { return keepPassword_; }

    // Tries the connection; true when it works. A failure is always reported.
    bool testConnection(bool sayWhenItWorks);
    void accept() override;

private:
    void updateFields();

    Tester tester_;
    QRadioButton* embedded_;
    QRadioButton* server_;
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* database_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* keepPassword_;
};

} // namespace journalui
