/*
 * Builds one combo box per header column, listing "(pomiń)" and then every runs column, each entry
 * carrying its name as data. Each box is preset from the given mapping. mapping() reads the data
 * back in header order, so its result always has one entry per header column. The widgets belong
 * to their Qt parents, and choices_ only points at them.
 */
#include "ui/journal/ColumnMappingDialog.h"

#include "runs/Columns.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace journalui {

ColumnMappingDialog::ColumnMappingDialog(const QStringList& header, const QStringList& mapping, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ColumnMappingDialog"));
    setWindowTitle(QStringLiteral("Przyporządkowanie kolumn"));
    auto* intro = new QLabel(QStringLiteral("Wskaż, którą kolumnę dziennika wypełnia każda kolumna pliku. "
                                            "Wybór zostanie zapamiętany dla plików o tym samym nagłówku."),
        this);
    intro->setWordWrap(true);

    auto* form = new QFormLayout;
    for (qsizetype i = 0; i < header.size(); ++i) {
        auto* choice = new QComboBox;
        choice->setObjectName(QStringLiteral("mapping%1").arg(i));
        // The skip entry carries an empty string, which mapping() returns for a file column left
        // unused.
        choice->addItem(QStringLiteral("(pomiń)"), QString());
        for (const runs::Column& column : runs::columns())
            choice->addItem(QString(column.name), QString(column.name));
        // A mapping shorter than the header yields an empty string for the columns past its end.
        // An empty or unknown name falls back to entry 0, the skip entry.
        const int at = choice->findData(mapping.value(i));
        choice->setCurrentIndex(at < 0 ? 0 : at);
        auto* label = new QLabel(header.at(i));
        // Header text from the file is shown as written, never read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(choice);
        choice->setAccessibleName(QStringLiteral("Kolumna pliku %1").arg(header.at(i)));
        form->addRow(label, choice);
        choices_.push_back(choice);
    }
    auto* fields = new QWidget;
    fields->setLayout(form);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(fields);
    // The form grows to the scroll area's width, and a long header scrolls instead of stretching
    // the dialog.
    scroll->setWidgetResizable(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Zastosuj"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    resize(520, 480);
}

ColumnMappingDialog::~ColumnMappingDialog() = default;

QStringList ColumnMappingDialog::mapping() const
{
    QStringList out;
    for (const QComboBox* choice : choices_)
        out << choice->currentData().toString();
    return out;
}

} // namespace journalui
