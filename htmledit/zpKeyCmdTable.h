#pragma once
// The key command table: rows pairing a shortcut with an editor command, searched in order.
#include <cstdint>
#include <memory>
#include <vector>

// A shortcut: the virtual key code in the low byte, the shift bits above it.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
constexpr TShortCut ShortCut(uint8_t key, TShortCut shift = 0) { return TShortCut(key | shift); }

struct TzpKeyCmdTableItem {
    TShortCut ShortCut = 0;
    int32_t Command = 0;
    bool AnyShift = false; // the row matches its key whether or not Shift is held
};

class TzpKeyCmdTable {
public:
    void AddRow(TShortCut shortCut, int32_t command, bool anyShift);
    // Removes every row with that command.
    void RemoveCommand(int32_t command);
    // The command of the first matching row; -1 when none matches.
    int32_t Lookup(TShortCut shortCut) const;
    int Count() const { return int(m_rows.size()); }
    const TzpKeyCmdTableItem &Row(int index) const { return *m_rows[size_t(index)]; }
    void Clear() { m_rows.clear(); }

private:
    std::vector<std::unique_ptr<TzpKeyCmdTableItem>> m_rows;
};
