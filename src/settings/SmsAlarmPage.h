#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/SysSettings.h"
#include "settings/AlarmSheetField.h"

namespace vth {

inline constexpr const char* kChooseSmsPortText = "请选择短信通信端口！";
// Widths sys.ini reads these back with, less the end of the text.
inline constexpr int kPhoneNumberMaxBytes = 14;
inline constexpr int kSmsCentreMaxBytes = 19;

// Page "短信报警设置" as its controls hold it.
struct SmsAlarmTexts {
    bool enabled = true;
    std::array<bool, kPhoneCount> phoneEnabled{};
    std::array<std::string, kPhoneCount> phoneNumber{};
    bool sendOnStart = true;
    bool sendDuring = false;
    std::string repeatMinutes;
    std::string repeatCount;
    bool sendOnEnd = true;
    std::string port;  // the port list's text: an entry, or what was typed
    std::string centre;
};

struct SmsAlarmValues {
    int32_t enabled = 1;
    std::array<int32_t, kPhoneCount> phoneEnabled{};
    std::array<std::string, kPhoneCount> phoneNumber{};
    int32_t sendOnStart = 1;
    int32_t sendDuring = 0;
    int32_t repeatMinutes = 30;
    int32_t repeatCount = 3;
    int32_t sendOnEnd = 1;
    std::string port;
    std::string centre;
};

struct SmsAlarmParse {
    SmsAlarmValues values;
    AlarmSheetField badField = AlarmSheetField::None;
    std::string message;

    bool ok() const { return badField == AlarmSheetField::None; }
};

SmsAlarmTexts SmsAlarmTextsOf(const SysSettings& settings);

// "COM1" … "COM8" and the stored port when it is none of them, sorted. A stored device
// path stays selectable, so confirming the page untouched never changes the port.
std::vector<std::string> SmsPortChoices(const std::string& storedPort);

// Interval and count must be whole numbers (their size is not checked). With `withPort`
// an empty port text is refused; the port is trimmed.
SmsAlarmParse ParseSmsAlarm(const SmsAlarmTexts& texts, bool withPort);

}  // namespace vth
