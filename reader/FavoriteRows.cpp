/*
 * Table model that shows one favorites folder as rows of tick, title and address. ShowFolder fills
 * m_rows from the editor, and the views read from there; a tick made by the user goes through
 * setData into both m_rows and the editor.
 */
#include "reader/FavoriteRows.h"

#include <QFont>

void TFavoriteRows::ShowFolder(TFavoriteFolder *folder)
{
    // A full reset, because the new folder's rows have nothing to do with the old ones; views drop
    // their selection and indexes.
    beginResetModel();
    m_rows = m_editor.Rows(folder);
    endResetModel();
}

int TFavoriteRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count(); }
int TFavoriteRows::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant TFavoriteRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const TFavoritesEditor::Row &row = m_rows[index.row()];
    if (role == Qt::CheckStateRole && index.column() == 0)
        return row.checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole && index.column() == 1)
        return row.title;
    if (role == Qt::DisplayRole && index.column() == 2)
        return row.url;
    // Not limited to a column, so the whole row of a subscribed favorite is bold.
    if (role == Qt::FontRole && row.subscribed) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return QVariant();
}

bool TFavoriteRows::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || index.row() >= Count())
        return false;
    TFavoritesEditor::Row &row = m_rows[index.row()];
    row.checked = value.toInt() == Qt::Checked;
    // The editor is told by address and title, not by row number. The row is updated as well,
    // because data reads the tick from m_rows.
    m_editor.SetRowChecked(row.url, row.title, row.checked);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TFavoriteRows::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without this flag views would draw the box but not let the user change it.
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TFavoriteRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return section == 1 ? QStringLiteral("Title") : section == 2 ? QStringLiteral("Url") : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}
