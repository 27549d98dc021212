/*
 * A dialog for choosing where the journal is kept: a file on this computer, or a Firebird server
 * with host, port, user and password. The radio buttons enable the server-only fields through
 * updateFields. For the file choice, connection() takes only the database and ignores whatever is
 * left in the server fields. Both the test button and Save run testConnection, which checks the
 * required fields and then calls the tester passed in. Save closes the dialog only when that test
 * passes.
 */
#include "ui/journal/SettingsDialog.h"

#include "platform/Message.h"
#include "ui/Guarded.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace journalui {

namespace {

// The label's buddy makes its & mnemonic focus the field. The field's accessible name is the label
// text without & and colon, so "&Serwer (host):" becomes "Serwer (host)".
void addRow(QFormLayout* form, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    field->setAccessibleName(QString(text).remove(u'&').remove(u':'));
    form->addRow(label, field);
}

} // namespace

SettingsDialog::SettingsDialog(const journal::Connection& current, bool passwordKept, Tester tester, QWidget* parent)
    : QDialog(parent)
    , tester_(std::move(tester))
{
    setObjectName(QStringLiteral("JournalSettings"));
    setWindowTitle(QStringLiteral("Ustawienia dziennika"));

    embedded_ = new QRadioButton(QStringLiteral("&Plik na tym komputerze"), this);
    server_ = new QRadioButton(QStringLiteral("Serwer &Firebird"), this);
    host_ = new QLineEdit(current.host, this);
    port_ = new QSpinBox(this);
    // 0, the minimum, is displayed as "domyślny" through the special value text instead of as a
    // number.
    port_->setRange(0, 65535);
    port_->setSpecialValueText(QStringLiteral("domyślny"));
    port_->setValue(current.port);
    database_ = new QLineEdit(current.database, this);
    database_->setMinimumWidth(360);
    user_ = new QLineEdit(current.user, this);
    password_ = new QLineEdit(current.password, this);
    password_->setEchoMode(QLineEdit::Password);
    keepPassword_ = new QCheckBox(QStringLiteral("Zapa&miętaj hasło"), this);
    keepPassword_->setChecked(passwordKept);
    (current.embedded() ? embedded_ : server_)->setChecked(true);

    auto* choose = new QPushButton(QStringLiteral("&Wybierz plik…"), this);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] {
        // A save dialog lets the user type a file name that does not exist yet.
        // DontConfirmOverwrite stops it asking about overwriting when an existing journal file is
        // picked.
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Plik dziennika"), database_->text(),
            QStringLiteral("Baza Firebird (*.fdb);;Wszystkie pliki (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            database_->setText(path);
    });
    // Only embedded_ is connected. The two buttons are exclusive, so every switch toggles
    // embedded_ and this one connection covers both directions.
    connect(embedded_, &QRadioButton::toggled, this, &SettingsDialog::updateFields);

    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("&Serwer (host):"), host_);
    addRow(form, QStringLiteral("P&ort:"), port_);
    // The database row holds a layout with the browse button, not a single field, so addRow cannot
    // be used. Its buddy and accessible name are set by hand below.
    auto* databaseRow = new QHBoxLayout;
    databaseRow->addWidget(database_, 1);
    databaseRow->addWidget(choose);
    auto* databaseLabel = new QLabel(QStringLiteral("&Baza (plik, ścieżka lub alias):"));
    databaseLabel->setBuddy(database_);
    database_->setAccessibleName(QStringLiteral("Baza (plik, ścieżka lub alias)"));
    form->addRow(databaseLabel, databaseRow);
    addRow(form, QStringLiteral("&Użytkownik:"), user_);
    addRow(form, QStringLiteral("&Hasło:"), password_);
    form->addRow(QString(), keepPassword_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Zapisz"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    QPushButton* test = buttons->addButton(QStringLiteral("&Sprawdź połączenie"), QDialogButtonBox::ActionRole);
    // With autoDefault off, Enter in a field reaches Save rather than the test.
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, [this] { guarded([this] { testConnection(true); }); });
    // accepted goes to the overridden accept, which tests the connection before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(embedded_);
    layout->addWidget(server_);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Called once here because setChecked ran before the toggled connection existed, so the field
    // states must be set to match the initial choice.
    updateFields();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::updateFields()
{
    const bool server = server_->isChecked();
    for (QWidget* w : { static_cast<QWidget*>(host_), static_cast<QWidget*>(port_), static_cast<QWidget*>(user_),
             static_cast<QWidget*>(password_), static_cast<QWidget*>(keepPassword_) })
        w->setEnabled(server);
}

journal::Connection SettingsDialog::connection() const
{
    journal::Connection c;
    // Every field is trimmed except the password, which is taken exactly as typed.
    c.database = database_->text().trimmed();
    if (server_->isChecked()) {
        c.host = host_->text().trimmed();
        c.port = port_->value();
        c.user = user_->text().trimmed();
        c.password = password_->text();
    }
    return c;
}

bool SettingsDialog::keepPassword() const
{
    // Keeping a password only applies to the server choice; for the file choice this is false even
    // if the box was left checked.
    return server_->isChecked() && keepPassword_->isChecked();
}

bool SettingsDialog::testConnection(bool sayWhenItWorks)
{
    const journal::Connection c = connection();
    // The host is required only for a server, the database for both. Focus moves to the missing
    // field and the tester is not called.
    if (server_->isChecked() && c.host.isEmpty()) {
        platform::ShowMessage(QStringLiteral("Podaj nazwę lub adres serwera."));
        host_->setFocus();
        return false;
    }
    if (c.database.isEmpty()) {
        platform::ShowMessage(QStringLiteral("Podaj plik, ścieżkę lub alias bazy dziennika."));
        database_->setFocus();
        return false;
    }
    try {
        // Only journal::Error is caught here; its message is shown and the test fails.
        tester_(c);
    } catch (const journal::Error& e) {
        platform::ShowMessage(QStringLiteral("Nie można połączyć się z dziennikiem: %1").arg(e.message()));
        return false;
    }
    // Save passes false, so a working connection closes the dialog without a message.
    if (sayWhenItWorks)
        platform::ShowMessage(QStringLiteral("Połączenie z dziennikiem działa."));
    return true;
}

void SettingsDialog::accept()
{
    if (testConnection(false))
        QDialog::accept();
}

} // namespace journalui
