#pragma once
// The media player's play list, as its grid shows it: row 0 is the header, every entry row holds
// the player's own copy of an entry, the last row is always empty. A deleted row stays, hidden
// and without its entry. The current row is the one the controls act on.
#include "core/model/BlogItem.h"

#include <optional>
#include <vector>

class TMediaPlayList {
public:
    TMediaPlayList() { m_rows.resize(2); } // the header and the empty last row

    int RowCount() const { return int(m_rows.size()); }
    int CurrentRow() const { return m_current; }
    // The entry of a row; null for the header, the empty last row and deleted rows.
    TqxMediaType *Entry(int row);
    const TqxMediaType *Entry(int row) const;
    bool IsHidden(int row) const { return row > 0 && row < RowCount() && m_rows[size_t(row)].hidden; }

    // Puts a copy of the entry in the last row, makes it current and adds a new empty row.
    void Add(const TqxMediaType &entry);
    // A click on a row: it becomes current (only rows below the header).
    void SetCurrentRow(int row);

    // Next and Prev: what the controls do after a move.
    struct Move {
        int row = 1;
        bool nextEnabled = true;
        bool prevEnabled = false;
        bool play = false; // the reached row holds an entry: stop, open it anew and play
    };
    Move Next();
    Move Prev();

    // "Delete ": hides the current row, drops its entry, and moves the current row one down.
    void DeleteCurrent();

private:
    struct Row {
        std::optional<TqxMediaType> entry;
        bool hidden = false;
    };
    std::vector<Row> m_rows;
    int m_current = 1;
};
