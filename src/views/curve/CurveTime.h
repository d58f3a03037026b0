#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Curves count time in whole seconds from 2014-01-01 00:00:00 local time; owners convert
// their time stamps before handing them over, the control converts back for its labels.
namespace vth::RealtimeCurve {

std::time_t CurveEpoch();
int64_t ToCurveSeconds(std::time_t t);
// The value truncated to whole seconds, from the epoch.
std::time_t FromCurveSeconds(double seconds);
// "%Y/%m/%d\r\n%H:%M:%S": date over time.
std::string TimeLabelText(double seconds);

}  // namespace vth::RealtimeCurve
