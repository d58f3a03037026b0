#pragma once

#include <cstdint>

namespace vth {

// One TH_Data row as the history curve reads it.
struct HisChartLineData {
    int32_t time = 0;  // SaveTime in whole seconds from the curve epoch
    float temperature = 0.0f;
    float humidity = 0.0f;
    bool operator==(const HisChartLineData&) const = default;
};

}  // namespace vth
