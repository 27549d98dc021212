/*
 * Builds one field for each part of runs::Description, filled from the proposed one. description()
 * copies proposed and overwrites only what the fields edit, so its other members pass through
 * unchanged. accept() refuses a blank line or machine, then hands the description to the keeper.
 * The dialog closes only when the keeper returns without raising journal::Error.
 */
#include "ui/journal/DescriptionDialog.h"

#include "journal/Store.h"
#include "platform/Message.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace journalui {

namespace {

// The list offers its items but accepts any typed text.
QComboBox* editableList(const QStringList& items, const QString& text, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Enter keeps the dialog's meaning (save) and adds nothing to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // The text is set after the items, so it replaces the first item that addItems would show. A
    // proposed text missing from the list still appears.
    box->setEditText(text);
    box->setMinimumContentsLength(24);
    return box;
}

// The label names its field for screen readers too.
void addRow(QFormLayout* form, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    // The accessible name drops the mnemonic marker, so "&Data:" is announced as "Data:".
    field->setAccessibleName(QString(text).remove(u'&'));
    form->addRow(label, field);
}

} // namespace

DescriptionDialog::DescriptionDialog(
    const QString& title, const QStringList& lines, const runs::Description& proposed, Keeper keeper, QWidget* parent)
    : QDialog(parent)
    , proposed_(proposed)
    , keeper_(std::move(keeper))
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("DescriptionDialog"));

    line_ = editableList(lines, proposed.line, this);
    line_->setObjectName(QStringLiteral("line"));
    // I, II and III are only suggestions. Any other shift name can be typed.
    shift_ = editableList({ QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III") }, proposed.shift, this);
    shift_->setObjectName(QStringLiteral("shift"));
    date_ = new QDateEdit(proposed.date, this);
    date_->setObjectName(QStringLiteral("date"));
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setCalendarPopup(true);
    start_ = new QTimeEdit(proposed.start, this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setDisplayFormat(QStringLiteral("HH:mm"));
    order_ = new QLineEdit(proposed.order, this);
    order_->setObjectName(QStringLiteral("order"));
    note_ = new QLineEdit(proposed.note, this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setMinimumWidth(320);

    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("&Linia lub maszyna:"), line_);
    addRow(form, QStringLiteral("&Zmiana:"), shift_);
    addRow(form, QStringLiteral("&Data:"), date_);
    addRow(form, QStringLiteral("&Start:"), start_);
    addRow(form, QStringLiteral("Zlecenie lub &wyrób:"), order_);
    addRow(form, QStringLiteral("&Uwagi:"), note_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Save)->setText(QStringLiteral("Zapisz"));
    // As the default button, Save is pressed by Enter in any field.
    buttons_->button(QDialogButtonBox::Save)->setDefault(true);
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &DescriptionDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &DescriptionDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons_);
    line_->setFocus();
}

DescriptionDialog::~DescriptionDialog() = default;

runs::Description DescriptionDialog::description() const
{
    // Starting from the proposed copy keeps every member that has no field.
    runs::Description d = proposed_;
    d.line = line_->currentText();
    d.shift = shift_->currentText();
    d.date = date_->date();
    d.start = start_->time();
    d.order = order_->text();
    d.note = note_->text();
    return d;
}

void DescriptionDialog::accept()
{
    const runs::Description d = description();
    // A line of only spaces counts as empty. The dialog stays open with focus back on that field.
    if (d.line.trimmed().isEmpty()) {
        platform::ShowMessage(QStringLiteral("Podaj linię lub maszynę."));
        line_->setFocus();
        return;
    }
    try {
        // On journal::Error the message is shown and the dialog stays open with its text. Other
        // exceptions are not caught here.
        keeper_(d);
    } catch (const journal::Error& e) {
        platform::ShowMessage(e.message());
        return;
    }
    QDialog::accept();
}

} // namespace journalui
