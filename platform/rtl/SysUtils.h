#pragma once
// Number helpers with the semantics the program's arithmetic relies on.
#include <cmath>
#include <cstdint>

namespace plat {

// Banker's rounding: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int64_t Round(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// Truncation towards zero.
inline int64_t Trunc(double value) { return static_cast<int64_t>(std::trunc(value)); }

} // namespace plat
