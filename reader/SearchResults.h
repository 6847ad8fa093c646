#pragma once
// The article search window's results: one row per article found, with the columns "ID",
// "Title" and "Date", sortable by a header click; read articles drawn normal, deleted ones struck
// out, the rest bold.
#include "core/model/BlogItem.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <memory>
#include <vector>

class TqxDateUtils;
class TqxRSSItem;

// The words of the search field: blanks and commas separate them, double quotes group them.
QStringList SearchWords(const QString &text);
// The row record of a found article.
TBlogItem SearchResultItem(const TqxRSSItem &item);

class TSearchResults : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSearchResults(QObject *parent = nullptr);
    ~TSearchResults() override;

    void Clear();
    void AddResult(const TBlogItem &item);
    const TBlogItem &Item(int row) const { return m_items.at(row); }
    int Count() const { return int(m_items.size()); }

    // A header click: that column becomes the sort column and the direction toggles.
    void HeaderClick(int column);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder Direction() const { return m_order; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TBlogItem> m_items;
    std::unique_ptr<TqxDateUtils> m_dates;
    int m_sortColumn = 2; // "Date" at first
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
