#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QComboBox;

namespace journalui {

// "Przyporządkowanie kolumn": for each column of a file's header, the runs' column it fills
// or none. Shown when the header's names are not the layout's own.
class ColumnMappingDialog : public QDialog {
    Q_OBJECT

public:
    ColumnMappingDialog(const QStringList& header, const QStringList& mapping, QWidget* parent = nullptr);
    ~ColumnMappingDialog() override;

    // The layout's column name for each file column, "" for none.
    QStringList mapping() const;
    QComboBox* choiceFor(int fileColumn) const { return choices_.at(static_cast<std::size_t>(fileColumn)); }

private:
    std::vector<QComboBox*> choices_;
};

} // namespace journalui
