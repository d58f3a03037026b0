#include "settings/SmsAlarmPage.h"

#include <algorithm>
#include <string_view>

#include "settings/AlarmSheetInteger.h"
#include "settings/PointSettings.h"
#include "settings/SettingsText.h"

namespace vth {

SmsAlarmTexts SmsAlarmTextsOf(const SysSettings& s) {
    SmsAlarmTexts t;
    t.enabled = s.SmsEnabled != 0;
    for (int i = 0; i < kPhoneCount; ++i) {
        t.phoneEnabled[i] = s.PhoneEnabled[i] != 0;
        t.phoneNumber[i] = s.PhoneNumber[i];
    }
    t.sendOnStart = s.SendOnAlarmStart != 0;
    t.sendDuring = s.SendDuringAlarm != 0;
    t.repeatMinutes = std::to_string(s.SmsRepeatMinutes.load());
    t.repeatCount = std::to_string(s.SmsRepeatCount.load());
    t.sendOnEnd = s.SendOnAlarmEnd != 0;
    t.port = s.SmsPort;
    t.centre = s.SmsCentre;
    return t;
}

std::vector<std::string> SmsPortChoices(const std::string& storedPort) {
    std::vector<std::string> ports;
    for (int n = 1; n <= 8; ++n) ports.push_back("COM" + std::to_string(n));
    if (!storedPort.empty() && std::find(ports.begin(), ports.end(), storedPort) == ports.end())
        ports.push_back(storedPort);
    std::sort(ports.begin(), ports.end());
    return ports;
}

SmsAlarmParse ParseSmsAlarm(const SmsAlarmTexts& t, bool withPort) {
    SmsAlarmParse r;
    SmsAlarmValues& v = r.values;
    v.enabled = t.enabled ? 1 : 0;
    for (int i = 0; i < kPhoneCount; ++i) {
        v.phoneEnabled[i] = t.phoneEnabled[i] ? 1 : 0;
        v.phoneNumber[i] = t.phoneNumber[i];
    }
    v.sendOnStart = t.sendOnStart ? 1 : 0;
    v.sendDuring = t.sendDuring ? 1 : 0;
    v.sendOnEnd = t.sendOnEnd ? 1 : 0;
    r.badField = ParseAlarmSheetIntegers({
        {t.repeatMinutes, v.repeatMinutes, AlarmSheetField::RepeatMinutes},
        {t.repeatCount, v.repeatCount, AlarmSheetField::RepeatCount},
    });
    if (!r.ok()) {
        r.message = kNotAnIntegerText;
        return r;
    }
    v.centre = t.centre;
    v.port = std::string(TrimBlanks(t.port));
    if (withPort && v.port.empty()) {
        r.badField = AlarmSheetField::SmsPort;
        r.message = kChooseSmsPortText;
    }
    return r;
}

}  // namespace vth
