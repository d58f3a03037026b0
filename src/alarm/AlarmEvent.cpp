#include "alarm/AlarmEvent.h"

#include <cstdio>

namespace vth {

namespace {

std::string oneDecimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

}  // namespace

std::optional<AlarmEvent> MakeAlarmEvent(const MonitorPoint& point, float t, float h) {
    const float tUp = point.TempWarnUp;
    const float tLow = point.TempWarnLow;
    const float hUp = point.RHWarnUp;
    const float hLow = point.RHWarnLow;
    const bool TL = tLow >= t;
    const bool TU = tUp <= t;
    const bool HL = hLow >= h;
    const bool HU = hUp <= h;
    if (!TL && !TU && !HL && !HU)
        return std::nullopt;

    const std::string dLow = oneDecimal(t - tLow);
    const std::string dUp = oneDecimal(t - tUp);
    const std::string hdLow = oneDecimal(h - hLow);
    const std::string hdUp = oneDecimal(h - hUp);
    const int set = (TL ? 8 : 0) | (TU ? 4 : 0) | (HL ? 2 : 0) | (HU ? 1 : 0);
    switch (set) {
        case 8:
            return AlarmEvent{"温度下限报警", dLow + "/Normal"};
        case 4:
            return AlarmEvent{"温度上限报警", dUp + "/Normal"};
        case 2:
            return AlarmEvent{"湿度下限报警", "Normal/" + hdLow};
        case 1:
            return AlarmEvent{"湿度上限报警", "Normal/" + hdUp};
        case 8 | 2:
            return AlarmEvent{"温度下限/湿度下限报警", dLow + "/" + hdLow};
        case 8 | 1:
            return AlarmEvent{"温度下限/湿度上限报警", dLow + "/" + hdUp};
        case 4 | 2:
            return AlarmEvent{"温度上限/湿度下限报警", dUp + "/" + hdLow};
        default:
            // Both upper limits, and every combination that needs a lower limit not below
            // its upper one.
            return AlarmEvent{"温度上限/湿度上限报警", dUp + "/" + hdUp};
    }
}

}  // namespace vth
