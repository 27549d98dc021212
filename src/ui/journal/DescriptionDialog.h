#pragma once

#include "runs/Run.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLineEdit;
class QTimeEdit;

namespace journalui {

// Asks for what describes a run: the line or machine, the shift, the date and start, the
// order and a note. The keeper is called on Enter or "Zapisz"; when it raises
// journal::Error the message is shown and the dialog stays open with its text, so the user
// can try again. Escape closes it and keeps nothing.
class DescriptionDialog : public QDialog {
    Q_OBJECT

public:
    using Keeper = std::function<void(const runs::Description&)>;

    DescriptionDialog(const QString& title, const QStringList& lines, const runs::Description& proposed, Keeper keeper,
        QWidget* parent = nullptr);
    ~DescriptionDialog() override;

    // The description as the fields read; the rest of `proposed` is kept.
    runs::Description description() const;

    QComboBox* lineField() const { return line_; }
    QComboBox* shiftField() const { return shift_; }
    QDateEdit* dateField() const { return date_; }
    QTimeEdit* startField() const { return start_; }
    QLineEdit* orderField() const { return order_; }
    QLineEdit* noteField() const { return note_; }

    void accept() override;

private:
    runs::Description proposed_;
    Keeper keeper_;
    QComboBox* line_;
    QComboBox* shift_;
    QDateEdit* date_;
    QTimeEdit* start_;
    QLineEdit* order_;
    QLineEdit* note_;
    QDialogButtonBox* buttons_;
};

} // namespace journalui
