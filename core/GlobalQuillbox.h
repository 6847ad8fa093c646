#pragma once
// TGlobalQuillbox: turns the ratio of an article's actual to its estimated reading time into an
// interest level, and steps a level up or down.
//
// Levels: 0 (most interesting) to 3 from the ratio; 4 marks an article not yet rated, which callers
// set themselves.
#include <cstdint>

class TGlobalQuillbox {
public:
    // x = a / b (b = 0 counts as 1): above 1.2 -> 0; 1.0 to 1.2 -> 1; above 0.6 and below 1.0 -> 2;
    // 0.6 and below -> 3.
    static uint8_t RatioToLevel(int a, int b);
    // Negative direction: 4 -> 2, else one up to at most 3. Positive direction: 4 -> 1, else one
    // down to at least 0. Direction 0 keeps the level.
    static uint8_t StepLevel(uint8_t level, int direction);
};
