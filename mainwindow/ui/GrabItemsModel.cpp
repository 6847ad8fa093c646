/*
 * Feeds a table view from a private copy of the snippet records and keeps those rows sorted.
 * SetSnippets replaces the rows and then calls sort() with the remembered column and order, so a
 * new list keeps the order chosen last. sort() rearranges m_rows itself by means of Less, so a
 * view row is directly an index into m_rows for data().
 */
#include "mainwindow/ui/GrabItemsModel.h"

#include "core/qxDateUtils.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>

bool TGrabItemsModel::HasNote(const TGrabData &snippet)
{
    return !snippet.note.trimmed().isEmpty();
}

bool TGrabItemsModel::Less(const TGrabData &a, const TGrabData &b, int column)
{
    switch (column) {
    case colCategory:
        return a.category.compare(b.category, Qt::CaseInsensitive) < 0;
    case colDate:
        return a.date < b.date;
    case colNote:
        // Ascending puts rows without a note first; two rows that both have one, or both lack one,
        // count as equal.
        return !HasNote(a) && HasNote(b);
    default:
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    }
}

void TGrabItemsModel::SetSnippets(const std::vector<TGrabData> &snippets)
{
    beginResetModel();
    m_rows = snippets;
    endResetModel();
    sort(m_sortColumn, m_sortOrder);
}

QVariant TGrabItemsModel::data(const QModelIndex &index, int role) const
{
    // isValid() already rules out negative rows, so the cast to size_t cannot wrap.
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const TGrabData &s = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case colSnippet:
            return s.title;
        case colCategory:
            return s.category;
        case colDate:
            return TqxDateUtils::DefaultText(s.date);
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == colNote && HasNote(s))
        return QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView);
    if (role == Qt::ToolTipRole)
        return index.column() == colNote ? s.note : s.text.left(300);
    if (role == Qt::BackgroundRole)
        return index.row() % 2 == 1 ? AlternateColor : QColor(0xF0, 0xF0, 0xF0);
    return {};
}

QVariant TGrabItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const captions[colCount] = {"Snippet", "Category", "Date", ""};
    return section >= 0 && section < colCount ? QString::fromLatin1(captions[section]) : QString();
}

void TGrabItemsModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged();
    // Descending swaps the arguments rather than negating the result, so equal rows never compare
    // as less and keep their earlier order both ways: sorting by date and then by category leaves
    // each category in date order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [column, order](const TGrabData &a, const TGrabData &b) {
        return order == Qt::AscendingOrder ? Less(a, b, column) : Less(b, a, column);
    });
    emit layoutChanged();
}
