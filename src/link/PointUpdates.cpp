#include "link/PointUpdates.h"

namespace vth {

void applyRealtimeReply(MonitorPoint& p, float t, float h) {
    p.LinkState = kOnline;
    p.Temp = t;
    p.RH = h;
    p.LastTemp = t;
    p.LastRH = h;
    p.FailCount = 0;
}

void applyUnansweredRead(MonitorPoint& p, int32_t commFailLimit) {
    const uint32_t fails = p.FailCount + 1;
    p.FailCount = fails;
    // Compared as signed so an odd negative limit means "fault at once", not "never".
    if (static_cast<int64_t>(fails) > static_cast<int64_t>(commFailLimit)) {
        p.LinkState = kCommFault;
        p.Temp = kNoValue;
        p.RH = kNoValue;
    } else if (p.LastTemp != kNoValue || p.LastRH != kNoValue) {
        p.LinkState = kOnline;
        p.Temp = p.LastTemp.load();
        p.RH = p.LastRH.load();
    } else {
        p.LinkState = kCommFault;
    }
}

void applyPortLost(MonitorPoint& p) {
    p.LinkState = kCommFault;
    p.Temp = kNoValue;
    p.RH = kNoValue;
    p.LastTemp = kNoValue;
    p.LastRH = kNoValue;
}

}  // namespace vth
