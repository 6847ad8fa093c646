/*
 * Gives a fixed platform answer and turns alignment bytes into table positions: 6 gives 3.
 */
#include "htmldoc/zpGlobals.h"

bool IsWindowsAbove40()
{
    return true;
}

int DragAlignmentSetIndex(TzpAllowedDragAlignments alignments)
{
    static const uint8_t table[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int i = 0; i < 8; ++i)
        if (table[i] == alignments)
            return i;
    return -1;
}
