/*
 * Keeps the rows in one vector and walks it by row number. Add fills the empty last row and
 * appends a new one, and deleting only hides a row, so the numbers of the other rows never shift.
 */
#include "publishing/media/PlayList.h"

#include <algorithm>

TqxMediaType *TMediaPlayList::Entry(int row)
{
    // The pointer given back leads into the vector, so it must not be kept across Add, which may
    // move the rows.
    if (row <= 0 || row >= RowCount() || !m_rows[size_t(row)].entry)
        return nullptr;
    return &*m_rows[size_t(row)].entry;
}

const TqxMediaType *TMediaPlayList::Entry(int row) const
{
    return const_cast<TMediaPlayList *>(this)->Entry(row);
}

void TMediaPlayList::Add(const TqxMediaType &entry)
{
    const int row = RowCount() - 1;
    m_rows[size_t(row)].entry = entry;
    m_current = row;
    m_rows.emplace_back();
}

void TMediaPlayList::SetCurrentRow(int row)
{
    if (row >= 1 && row < RowCount())
        m_current = row;
}

TMediaPlayList::Move TMediaPlayList::Next()
{
    Move move;
    int row = m_current + 1;
    // With entries in rows 1 and 3, row 2 deleted and row 4 empty, Next goes from 1 to 3; from 3
    // it reaches 4, finds no entry and returns to 3.
    while (row < RowCount() - 1 && m_rows[size_t(row)].hidden)
        ++row;
    row = std::min(row, RowCount() - 1);
    move.prevEnabled = row > 1;
    if (Entry(row)) {
        move.play = true;
    } else {
        // Past the last entry: stay on it.
        move.nextEnabled = false;
        row = std::max(1, row - 1);
        while (row > 1 && m_rows[size_t(row)].hidden)
            --row;
    }
    m_current = row;
    move.row = row;
    return move;
}

TMediaPlayList::Move TMediaPlayList::Prev()
{
    Move move;
    int row = m_current - 1;
    // The search ends at row 1 even when that row is deleted; Entry is then null and nothing is
    // played.
    while (row > 1 && m_rows[size_t(row)].hidden)
        --row;
    row = std::max(row, 1);
    move.prevEnabled = row > 1;
    if (Entry(row))
        move.play = true;
    else
        move.prevEnabled = false;
    m_current = row;
    move.row = row;
    return move;
}

void TMediaPlayList::DeleteCurrent()
{
    if (m_current < 1 || m_current >= RowCount() - 1)
        return;
    m_rows[size_t(m_current)].hidden = true;
    m_rows[size_t(m_current)].entry.reset();
    m_current = std::min(m_current + 1, RowCount() - 1);
}
