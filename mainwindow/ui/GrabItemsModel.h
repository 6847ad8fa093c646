#pragma once
// The snippet list of the main window's list area (vrtlGrabItems): copies of the snippet frame's
// records, all or those of one category. Columns: 0 "Snippet" (the title), 1 "Category", 2 "Date",
// 3 a note mark.
#include "core/model/BlogItem.h"

#include <QAbstractTableModel>
#include <QColor>
#include <vector>

class TGrabItemsModel : public QAbstractTableModel {
public:
    enum Column { colSnippet, colCategory, colDate, colNote, colCount };
    explicit TGrabItemsModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // The list becomes these records (copied), sorted by the current column and order.
    void SetSnippets(const std::vector<TGrabData> &snippets);
    const TGrabData &Snippet(int row) const { return m_rows.at(size_t(row)); }
    // A note of blanks only is no note.
    static bool HasNote(const TGrabData &snippet);
    static bool Less(const TGrabData &a, const TGrabData &b, int column);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : colCount; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QColor AlternateColor = QColor(Qt::white);

private:
    std::vector<TGrabData> m_rows;
    int m_sortColumn = colSnippet;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
