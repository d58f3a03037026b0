#pragma once

#include <cstdint>

namespace vth {

// Limits, offsets and readings travel as signed 16-bit tenths: the float × 10 (taken in
// double), truncated toward zero. A value outside that range wraps on the way: 9999 is
// stored as -31082 and reads back as -3108.2.
inline constexpr int32_t kMinNodeTenths = -32768;
inline constexpr int32_t kMaxNodeTenths = 32767;

// Truncation toward zero lands in [-32768, 32767] exactly for products in this open range.
constexpr bool fitsNodeValue(float value) {
    const double scaled = static_cast<double>(value) * 10.0;
    return scaled > kMinNodeTenths - 1.0 && scaled < kMaxNodeTenths + 1.0;  // false for NaN
}

// The tenths a fitting value is sent as.
constexpr int32_t nodeTenths(float value) {
    return static_cast<int32_t>(static_cast<double>(value) * 10.0);
}

enum class LimitPairCheck { Ok, UpperOutOfRange, LowerOutOfRange, NotAscending };

// Both limits must fit, and the upper limit the node will hold must be above the lower
// one: 25.39 and 25.31 both arrive as 253, which is no range at all.
constexpr LimitPairCheck checkLimitPair(float upper, float lower) {
    if (!fitsNodeValue(upper))
        return LimitPairCheck::UpperOutOfRange;
    if (!fitsNodeValue(lower))
        return LimitPairCheck::LowerOutOfRange;
    if (nodeTenths(upper) <= nodeTenths(lower))
        return LimitPairCheck::NotAscending;
    return LimitPairCheck::Ok;
}

static_assert(fitsNodeValue(3276.7f) && fitsNodeValue(-3276.8f));
static_assert(!fitsNodeValue(3276.8f) && !fitsNodeValue(-3277.0f));

}  // namespace vth
