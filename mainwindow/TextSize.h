#pragma once
// The "Text Size" commands of the article browser: each sets a text zoom level, 1 "Smallest" to 4
// "Larger" (3 is "Normal"); a level outside the browser's range goes to the nearer end of it.
namespace text_size {

enum Level : int { Smallest = 1, Smaller = 2, Normal = 3, Larger = 4 };

constexpr int LowestLevel = 0;
constexpr int HighestLevel = 4;

// The level moved into [low, high].
int ClampLevel(int level, int low, int high);
// The browser's zoom factor of a level (Normal: 1.0).
double FactorOfLevel(int level);
// The levels whose factors lie within a browser's zoom range [minFactor, maxFactor]: low and high.
void LevelRange(double minFactor, double maxFactor, int &low, int &high);

} // namespace text_size
