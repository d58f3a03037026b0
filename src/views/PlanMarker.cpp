#include "views/PlanMarker.h"

#include <cstdio>

namespace vth::PlaneGraph {

namespace {

std::string oneDecimal(float v, const char* unit) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f%s", static_cast<double>(v), unit);
    return buf;
}

}  // namespace

PlanMarker MakePlanMarker(const MonitorPoint& point) {
    using namespace marker;
    const int x = point.PlaneGraphX;
    const int y = point.PlaneGraphY;
    const int32_t state = point.LinkState;
    const float temp = point.Temp;
    const float rh = point.RH;

    PlanMarker m;
    m.colour = state == kOnline ? kOnlineColour : kOfflineColour;
    m.circle = {x - kRadius, y - kRadius, x + kRadius, y + kRadius};
    m.name = point.Name;
    m.nameX = x - kCharWidth * GbkLength(m.name);
    m.nameY = y + kNameDy;
    m.valuesX = x + kValuesDx;
    m.valuesY = y + kValuesDy;

    m.showValues = state == kOnline && temp != kNoValue && rh != kNoValue;
    if (m.showValues) {
        int32_t tempOver = 0;
        int32_t rhOver = 0;
        point.CheckLimits(temp, rh, tempOver, rhOver);
        m.tempText = oneDecimal(temp, "℃,");
        m.tempColour = tempOver ? tile::kAlarm : tile::kNormal;
        m.rhText = oneDecimal(rh, "%");
        m.rhColour = rhOver ? tile::kAlarm : tile::kNormal;
    }
    m.showFault = state == kCommFault;
    if (m.showFault) {
        m.faultText = tile::kFaultLine;
        m.faultColour = tile::kAlarm;
    }
    return m;
}

}  // namespace vth::PlaneGraph
