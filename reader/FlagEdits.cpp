/*
 * Starts ten rows from default titles and colours, fills them from a flag collection and copies
 * them back; both copies stop at the shorter side.
 */
#include "reader/FlagEdits.h"

#include "core/model/qxFlags.h"

TFlagEdits::TFlagEdits()
{
    static constexpr TColor colours[Count] = {clMoneyGreen, clSkyBlue, clCream, 0xD0CECE, 0xB0FFFF,
                                              0xFFDCF4,     0xDCF4FF,  0xE9B4CC, 0xB7B6E9, 0xF9FCE2};
    // Rows count from 0 but titles from 1, so rows[0] is "Flag 1".
    for (int i = 0; i < Count; ++i)
        rows[i] = {QStringLiteral("Flag %1").arg(i + 1), colours[i]};
}

void TFlagEdits::SetFlags(const TqxFlags &flags)
{
    for (int i = 0; i < Count && i < flags.Count(); ++i)
        rows[i] = {flags.GetFlag(i)->flagName, flags.GetFlag(i)->colour};
}

void TFlagEdits::WriteBack(TqxFlags &flags) const
{
    for (int i = 0; i < Count && i < flags.Count(); ++i) {
        flags.GetFlag(i)->flagName = rows[i].title;
        flags.GetFlag(i)->colour = rows[i].colour;
    }
}
