#pragma once

#include <cstdint>

#include "link/PointTable.h"

namespace vth {

// An answered real-time read: the values are shown and the point is online.
void applyRealtimeReply(MonitorPoint& p, float temperature, float humidity);

// An unanswered real-time read (re-sends included). Up to the fault limit the last
// reading stays on screen; past it, or when there never was a reading, the point shows
// the communication fault.
void applyUnansweredRead(MonitorPoint& p, int32_t commFailLimit);

// The port is gone: the point shows the communication fault at once, and the last
// reading is forgotten so unanswered reads do not bring it back as if live.
void applyPortLost(MonitorPoint& p);

}  // namespace vth
