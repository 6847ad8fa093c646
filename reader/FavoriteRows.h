#pragma once
// The favorites dialog's list: the favorites of the chosen folder with their ticks; those that
// are subscriptions already are bold. A tick goes to the editor's record of the address.
#include "reader/FavoritesEditor.h"

#include <QAbstractTableModel>

class TFavoriteRows : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFavoriteRows(TFavoritesEditor &editor, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_editor(editor) {}

    void ShowFolder(TFavoriteFolder *folder);
    const TFavoritesEditor::Row &At(int row) const { return m_rows.at(row); }
    int Count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TFavoritesEditor &m_editor;
    std::vector<TFavoritesEditor::Row> m_rows;
};
