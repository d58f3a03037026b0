#pragma once

#include <string>

#include "views/curve/CSeries.h"

// The texts the curve pages show beside their charts, and the checks of their inputs.
namespace vth {

inline constexpr const char* kAxisRangeErrorText = "请输入正确的范围！";

// "%4.1f℃ ， %4.1f%%" of a temperature and a humidity; empty when either is the
// no-value -100.
std::string StatisticsText(double temperature, double humidity);

struct CurveStatTexts {
    std::string min;
    std::string max;
    std::string avg;
    bool operator==(const CurveStatTexts&) const = default;
};

// From the temperature line's and the humidity line's statistics.
CurveStatTexts MakeStatTexts(const RealtimeCurve::LineStatistics& temperature,
                             const RealtimeCurve::LineStatistics& humidity);

// An axis needs its upper limit above its lower one.
inline bool AxisLimitsValid(double min, double max) {
    return max > min;
}

}  // namespace vth
