#pragma once

#include <optional>
#include <string>

#include "link/PointTable.h"

namespace vth {

// The texts of an alarm event, for the `Alarm_Event` and `D_Value` columns.
struct AlarmEvent {
    std::string event;
    std::string deviation;
};

// The event of a reading that reaches or passes one of the point's limits, nothing for a
// reading inside them. Each deviation is the value minus the limit it reached, "%.1f".
std::optional<AlarmEvent> MakeAlarmEvent(const MonitorPoint& point, float t, float h);

}  // namespace vth
