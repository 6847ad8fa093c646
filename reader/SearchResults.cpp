/*
 * Turns the search field into words and keeps the found articles as rows of a Qt table model.
 * SearchResultItem copies an article into a row record, AddResult appends it, and data() later
 * draws the row from that copy. Sorting reorders the stored rows themselves, so Item(row) follows
 * the order on screen. New rows go to the end and are not sorted in.
 */
#include "reader/SearchResults.h"

#include "core/model/qxRSSItem.h"
#include "core/qxDateUtils.h"
#include "platform/rtl/StringList.h"

#include <QFont>
#include <algorithm>

// Splitting is left to the list's comma text; empty words are then dropped, so "a,,b" gives "a"
// and "b".
QStringList SearchWords(const QString &text)
{
    TStringList words;
    words.SetCommaText(text);
    QStringList result;
    for (const QString &word : words)
        if (!word.isEmpty())
            result << word;
    return result;
}

TBlogItem SearchResultItem(const TqxRSSItem &item)
{
    TBlogItem row;
    row.id = item.id;
    row.title = item.title;
    row.dateadded = item.dateadded;
    row.sourceID = item.sourceID;
    row.author = item.author;
    row.published = item.published;
    row.url = item.url;
    row.description = item.description;
    row.markItem = item.markItem;
    return row;
}

TSearchResults::TSearchResults(QObject *parent) : QAbstractTableModel(parent), m_dates(std::make_unique<TqxDateUtils>()) {}

// Defined here because the unique_ptr needs the complete TqxDateUtils, which the header only
// declares.
TSearchResults::~TSearchResults() = default;

void TSearchResults::Clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void TSearchResults::AddResult(const TBlogItem &item)
{
    // The new row's index is the count before the push, so this must come before the item is
    // added.
    beginInsertRows(QModelIndex(), Count(), Count());
    m_items.push_back(item);
    endInsertRows();
}

void TSearchResults::HeaderClick(int column)
{
    // The direction flips on whichever column is clicked. It starts ascending, so the first click
    // sorts descending, and a click on another column after that sorts ascending.
    m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sort(column, m_order);
}

void TSearchResults::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_order = order;
    // The date column compares the stored dateadded text, not the formatted date that data()
    // shows.
    auto text = [column](const TBlogItem &item) { return column == 1 ? item.title : item.dateadded; };
    emit layoutAboutToBeChanged();
    std::stable_sort(m_items.begin(), m_items.end(), [&](const TBlogItem &a, const TBlogItem &b) {
        int compare = 0;
        if (column == 1 || column == 2)
            compare = QString::localeAwareCompare(text(a).toLower(), text(b).toLower());
        else
            compare = a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
        // Descending tests for greater instead of reversing the result, so equal rows keep their
        // earlier order in both directions.
        return order == Qt::AscendingOrder ? compare < 0 : compare > 0;
    });
    emit layoutChanged();
}

int TSearchResults::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count(); }
int TSearchResults::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant TSearchResults::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const TBlogItem &item = m_items[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return QString::number(item.id);
        case 1:
            return item.title;
        default:
            return m_dates->ParseIsoDate(item.dateadded, false);
        }
    }
    if (role == Qt::FontRole) {
        QFont font;
        // 0 is drawn normal and 3 struck out without bold; other values are bold.
        font.setBold(item.markItem != 0 && item.markItem != 3);
        font.setStrikeOut(item.markItem == 3);
        return font;
    }
    return QVariant();
}

QVariant TSearchResults::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titles[] = {"ID", "Title", "Date"};
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < 3)
        return QString::fromLatin1(titles[section]);
    // Other sections, roles and the vertical header get Qt's default answer.
    return QAbstractTableModel::headerData(section, orientation, role);
}
