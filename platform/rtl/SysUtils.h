#pragma once
// Number helpers with the semantics the program's arithmetic relies on.
//
// Values from documents and feeds can be anything ("99999999999999999999pt", NaN): every helper here
// saturates at the ends of its integer range and gives 0 for NaN, where a plain conversion would be
// undefined.
#include <cmath>
#include <cstdint>
#include <limits>

namespace plat {

namespace detail {
template <class Int>
Int Saturate(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits as doubles: the upper one of int64 rounds up to 2^63, which is out of range.
    constexpr double low = double(std::numeric_limits<Int>::min());
    constexpr double high = double(std::numeric_limits<Int>::max());
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}
} // namespace detail

// Banker's rounding: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int64_t Round(double value) { return detail::Saturate<int64_t>(std::nearbyint(value)); }

// Truncation towards zero.
inline int64_t Trunc(double value) { return detail::Saturate<int64_t>(std::trunc(value)); }

// The same into 32 bits, for lengths, sizes and positions.
inline int32_t RoundInt32(double value) { return detail::Saturate<int32_t>(std::nearbyint(value)); }
inline int32_t TruncInt32(double value) { return detail::Saturate<int32_t>(std::trunc(value)); }

// A 64-bit count into 32 bits, saturating.
inline int32_t ClampInt32(int64_t value)
{
    return value < std::numeric_limits<int32_t>::min()   ? std::numeric_limits<int32_t>::min()
           : value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : int32_t(value);
}

} // namespace plat
