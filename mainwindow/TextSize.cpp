/*
 * Converts between zoom levels and factors through one shared table, so a level range and the
 * factors used within it agree.
 */
#include "mainwindow/TextSize.h"

#include <algorithm>

namespace text_size {

namespace {
constexpr double factors[] = {0.7, 0.8, 0.9, 1.0, 1.25}; // levels 0 to 4
}

int ClampLevel(int level, int low, int high)
{
    // With high below low, the upper bound is raised to low, because std::clamp requires ordered
    // bounds.
    return std::clamp(level, low, std::max(low, high));
}

double FactorOfLevel(int level)
{
    return factors[ClampLevel(level, LowestLevel, HighestLevel)];
}

void LevelRange(double minFactor, double maxFactor, int &low, int &high)
{
    // The range starts inverted, so the first fitting level sets both ends; 0.75 to 1.1 gives
    // levels 1 to 3.
    low = HighestLevel;
    high = LowestLevel;
    for (int level = LowestLevel; level <= HighestLevel; ++level)
        if (factors[level] >= minFactor && factors[level] <= maxFactor) {
            low = std::min(low, level);
            high = std::max(high, level);
        }
    if (low > high) // no level fits: the normal one
        low = high = Normal;
}

} // namespace text_size
