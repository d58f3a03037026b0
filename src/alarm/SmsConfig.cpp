#include "alarm/SmsConfig.h"

namespace vth {

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

SmsConfig SmsConfigOf(const SysSettings& s) {
    SmsConfig c;
    for (int i = 0; i < kPhoneCount; ++i) {
        const std::string number = trimmed(s.PhoneNumber[static_cast<std::size_t>(i)]);
        if (s.PhoneEnabled[static_cast<std::size_t>(i)].load() != 0 && !number.empty())
            c.numbers.push_back(number);
    }
    c.enabled = s.LiveAlarmEnabled.load() != 0 && s.SmsEnabled.load() != 0 && !c.numbers.empty();
    c.sendOnStart = s.SendOnAlarmStart.load() != 0;
    c.sendDuring = s.SendDuringAlarm.load() != 0;
    c.repeatMinutes = s.SmsRepeatMinutes.load();
    c.repeatCount = s.SmsRepeatCount.load();
    c.sendOnEnd = s.SendOnAlarmEnd.load() != 0;
    c.port = trimmed(s.SmsPort);
    c.centre = trimmed(s.SmsCentre);
    c.station = s.MonitorName;
    return c;
}

}  // namespace vth
