// The grid and combo-box operations of TStringutils.
#include "core/Stringutils.h"

#include <QComboBox>
#include <QTableWidget>

// Keeps row 0 untouched and blanks the cells below it.
void TStringutils::ClearGrid(QTableWidget *grid)
{
    for (int row = 1; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            if (QTableWidgetItem *item = grid->item(row, column)) {
                item->setText(QString());
                item->setData(Qt::UserRole, QVariant());
            }
    // Leaves row 0 and one blank row; a shorter grid grows to two.
    grid->setRowCount(2);
}

void TStringutils::SelectComboItemByObject(QComboBox *combo, const void *object, int defaultIndex)
{
    // Set first, so that a search without a match leaves the default; a match then replaces it.
    combo->setCurrentIndex(defaultIndex);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, Qt::UserRole).value<void *>() == object) {
            combo->setCurrentIndex(i);
            return;
        }
}
