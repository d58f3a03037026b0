#include "alarm/SmsAlarmText.h"

#include <cstdio>

#include "link/NodeFrame.h"

namespace vth {

namespace {

std::string value(const char* label, float v, const char* unit) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "，%s%.1f%s", label, static_cast<double>(v), unit);
    return buf;
}

}  // namespace

std::string SmsAlarmText(const AlarmNotice& n, const std::string& station, int reminder) {
    std::string text;
    if (!station.empty())
        text += "【" + station + "】";
    text += "测点" + std::to_string(n.pointId);
    if (!n.pointName.empty())
        text += "(" + n.pointName + ")";
    text += " " + n.event;
    if (reminder > 0)
        text += "持续（第" + std::to_string(reminder) + "次提醒）";
    if (n.temperature != kNoValue)
        text += value("温度", n.temperature, "℃");
    if (n.humidity != kNoValue)
        text += value("湿度", n.humidity, "%RH");
    text += "，" + formatLocalTime(n.time);
    return text;
}

}  // namespace vth
