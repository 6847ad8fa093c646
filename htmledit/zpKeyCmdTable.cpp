/*
 * Resolves a key press to the command of the first row that fits, so the order of the AddRow calls
 * decides between overlapping rows.
 */
#include "htmledit/zpKeyCmdTable.h"

#include <algorithm>

void TzpKeyCmdTable::AddRow(TShortCut shortCut, int32_t command, bool anyShift)
{
    m_rows.push_back(std::make_unique<TzpKeyCmdTableItem>(TzpKeyCmdTableItem{shortCut, command, anyShift}));
}

void TzpKeyCmdTable::RemoveCommand(int32_t command)
{
    std::erase_if(m_rows, [command](const auto &row) { return row->Command == command; });
}

int32_t TzpKeyCmdTable::Lookup(TShortCut shortCut) const
{
    constexpr TShortCut shiftBits = scShift | scCtrl | scAlt;
    for (const auto &row : m_rows) {
        if (row->AnyShift) {
            // Shift is masked out on both sides, while Ctrl and Alt must still agree: a Ctrl+Z row
            // also takes Ctrl+Shift+Z, but not Ctrl+Alt+Z.
            const bool sameKey = (row->ShortCut & 0xFF) == (shortCut & 0xFF);
            const TShortCut rowShift = row->ShortCut & shiftBits & ~scShift;
            const TShortCut keyShift = shortCut & shiftBits & ~scShift;
            if (sameKey && rowShift == keyShift)
                return row->Command;
        } else if (row->ShortCut == shortCut) {
            return row->Command;
        }
    }
    return -1;
}
