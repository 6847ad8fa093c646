#pragma once
// What the "Customize Flags" dialog edits: ten titles with their colours, filled from the flag
// collection and written back into it. Changes reach the collection only through WriteBack, which
// the dialog calls on "Ok" alone (Cancel leaves the flags as they were).
#include "platform/rtl/Color.h"

#include <QString>
#include <array>

class TqxFlags;

struct TFlagEdit {
    QString title;
    TColor colour = clWhite;
};

class TFlagEdits {
public:
    static constexpr int Count = 10;
    // "Flag 1" .. "Flag 10" on the standard flag colours.
    TFlagEdits();

    // Row n takes flag n of the collection (0-based); rows without a flag keep what they show.
    void SetFlags(const TqxFlags &flags);
    // Writes every row's title and colour into flag n of the collection (rows without a flag are
    // left out).
    void WriteBack(TqxFlags &flags) const;

    std::array<TFlagEdit, Count> rows;
};
