#include "core/GlobalQuillbox.h"

uint8_t TGlobalQuillbox::RatioToLevel(int a, int b)
{
    const double x = static_cast<double>(a) / (b == 0 ? 1 : b);
    if (x > 1.2)
        return 0;
    if (x >= 1.0)
        return 1;
    if (x > 0.6)
        return 2;
    return 3; // a ratio from above 0.5 up to 0.6 joins the lowest level, like the ratios below it
}

uint8_t TGlobalQuillbox::StepLevel(uint8_t level, int direction)
{
    if (direction < 0)
        return level == 4 ? 2 : (level >= 3 ? 3 : level + 1);
    if (direction > 0)
        return level == 4 ? 1 : (level == 0 ? 0 : level - 1);
    return level;
}
