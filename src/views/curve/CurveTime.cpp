/*
 * Converts between time_t and curve seconds counted from a fixed local-time epoch, and formats
 * curve seconds as two-line labels.
 */
#include "views/curve/CurveTime.h"

#include <algorithm>

namespace vth::RealtimeCurve {

namespace {
// Beyond a few centuries localtime has no answer; labels of such values are clamped.
constexpr double kFarSeconds = 1.0e10;
}  // namespace

std::time_t CurveEpoch() {
    std::tm tm{};
    tm.tm_year = 2014 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    // With -1, mktime decides daylight saving itself, and the epoch is computed again on every
    // call in the current time zone.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

int64_t ToCurveSeconds(std::time_t t) {
    return static_cast<int64_t>(t) - static_cast<int64_t>(CurveEpoch());
}

std::time_t FromCurveSeconds(double seconds) {
    // seconds == seconds is false only for NaN, which becomes 0. Other values are clamped to
    // ±kFarSeconds and then truncated toward zero, so 12.9 gives the epoch plus 12.
    const double s = (seconds == seconds) ? std::clamp(seconds, -kFarSeconds, kFarSeconds) : 0.0;
    return CurveEpoch() + static_cast<std::time_t>(static_cast<int64_t>(s));
}

std::string TimeLabelText(double seconds) {
    const std::time_t t = FromCurveSeconds(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%Y/%m/%d\r\n%H:%M:%S", &local);
    return std::string(text, n);
}

}  // namespace vth::RealtimeCurve
