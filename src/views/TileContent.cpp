#include "views/TileContent.h"

#include <cstdio>

#include "common/Gbk.h"

namespace vth {

namespace {

// A value inside both limits (strictly) is normal; equality is already an alarm.
Rgb colourFor(float v, float low, float up) {
    return (low < v && v < up) ? tile::kNormal : tile::kAlarm;
}

std::string valueText(float v, float min, float max) {
    if (v < min || v > max)
        return tile::kNoText;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

}  // namespace

TileReading NoPointReading() {
    return TileReading{};
}

TileReading ReadingOf(const MonitorPoint& point, bool liveAlarms) {
    TileReading r;
    r.name = point.Name;
    r.temp = point.Temp;
    r.rh = point.RH;
    r.tempUp = point.TempWarnUp;
    r.tempLow = point.TempWarnLow;
    r.rhUp = point.RHWarnUp;
    r.rhLow = point.RHWarnLow;
    r.linkState = point.LinkState;
    r.alarmOff = liveAlarms && point.WarnSwitch == 0;
    return r;
}

int GbkLength(std::string_view utf8) {
    if (auto gbk = utf8ToGbk(utf8))
        return static_cast<int>(gbk->size());
    int n = 0;
    for (unsigned char c : utf8) {
        if (c < 0x80)
            ++n;
        else if ((c & 0xC0) != 0x80)  // first byte of a multi-byte character
            n += 2;
    }
    return n;
}

TileContent MakeTileContent(const TileReading& reading, bool hasPoint) {
    TileContent out;
    out.title = hasPoint ? reading.name : tile::kNoDevice;
    const int len = GbkLength(out.title);
    out.titleX = len > 20 ? 2 : 80 - 4 * len;

    const TileReading& r = hasPoint ? reading : TileReading{};
    out.showValues = r.linkState == kOnline && r.temp != kNoValue && r.rh != kNoValue;
    if (out.showValues) {
        out.tempColour = colourFor(r.temp, r.tempLow, r.tempUp);
        out.tempText = valueText(r.temp, -40.0f, 125.0f);
        out.rhColour = colourFor(r.rh, r.rhLow, r.rhUp);
        out.rhText = valueText(r.rh, 0.0f, 100.0f);
    }
    out.showFault = r.linkState == kCommFault;
    out.showAlarmOff = r.alarmOff;
    return out;
}

}  // namespace vth
