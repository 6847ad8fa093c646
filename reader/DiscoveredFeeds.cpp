/*
 * Table model behind the feed finder's result list, kept in two containers. m_rows holds what is
 * shown, in display order, while m_found holds the same addresses sorted, just to find duplicates
 * quickly. AddFeeds must extend both together; sort reorders m_rows alone. Row numbers are
 * therefore positions in the current order and go stale after a sort.
 */
#include "reader/DiscoveredFeeds.h"

#include <QColor>
#include <algorithm>

int TDiscoveredFeeds::AddFeeds(const QStringList &feeds, const QString &category)
{
    int added = 0;
    for (const QString &feed : feeds) {
        // Binary search, exact and case-sensitive; inserting at the position found keeps m_found
        // sorted. Adding "b", "a", "b" leaves m_found as "a", "b" and the rows as "b", "a", and
        // answers 2. A feed already listed keeps its first category.
        const auto at = std::lower_bound(m_found.begin(), m_found.end(), feed);
        if (at != m_found.end() && *at == feed)
            continue;
        m_found.insert(at, feed);
        // Announced before m_rows grows, as Qt requires: the new row's number is the count so far.
        beginInsertRows(QModelIndex(), Count(), Count());
        m_rows.push_back({false, feed, category, Saved::No});
        endInsertRows();
        ++added;
    }
    return added;
}

void TDiscoveredFeeds::SetTicked(int row, bool ticked)
{
    m_rows.at(row).ticked = ticked;
    emit dataChanged(index(row, 0), index(row, 0));
}

void TDiscoveredFeeds::SetSaved(int row, Saved saved)
{
    m_rows.at(row).saved = saved;
    // Covers the whole row, because the result shows as the text colour of the address in column
    // 1.
    emit dataChanged(index(row, 0), index(row, 2));
}

int TDiscoveredFeeds::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count(); }
int TDiscoveredFeeds::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant TDiscoveredFeeds::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const Row &row = m_rows[index.row()];
    if (role == Qt::CheckStateRole && index.column() == 0)
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole && index.column() == 1)
        return row.address;
    if (role == Qt::DisplayRole && index.column() == 2)
        return row.category;
    // Rows without a save result get no colour here and keep the view's own.
    if (role == Qt::ForegroundRole && index.column() == 1 && row.saved != Saved::No)
        return row.saved == Saved::Ok ? QColor(0x80, 0x80, 0x00) : QColor(0x80, 0x00, 0x00); // olive, maroon
    return QVariant();
}

bool TDiscoveredFeeds::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || index.row() >= Count())
        return false;
    // Qt::PartiallyChecked counts as not ticked. SetTicked also sends the change signal that
    // setData owes its views.
    SetTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TDiscoveredFeeds::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TDiscoveredFeeds::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal) {
        if (section == 1)
            return QStringLiteral("Feeds");
        if (section == 2)
            return QStringLiteral("Category");
        // An empty title for the tick column; the base class would show the section number "1".
        return QString();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TDiscoveredFeeds::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    // Stable, so rows that compare equal keep their order in both directions: sorting by address
    // and then by category leaves the addresses ordered within each category.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) {
        int compare = 0;
        if (column == 0)
            compare = int(a.ticked) - int(b.ticked);
        else
            compare = QString::compare(column == 1 ? a.address : a.category, column == 1 ? b.address : b.category,
                                       Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? compare < 0 : compare > 0;
    });
    emit layoutChanged();
}
