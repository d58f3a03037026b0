#pragma once

#include <string>
#include <vector>

#include "common/SysSettings.h"

namespace vth {

// One text message to one number.
struct SmsMessage {
    std::string number;
    std::string text;
    bool operator==(const SmsMessage&) const = default;
};

// The text-message settings as the sender's thread uses them: a copy, since the texts of
// SysSettings belong to the window thread.
struct SmsConfig {
    // Live alarms on, text messages on and a number to send to: only then is the modem
    // opened and watched.
    bool enabled = false;
    std::vector<std::string> numbers;  // the enabled phones with a number, in order
    bool sendOnStart = true;
    bool sendDuring = false;
    int repeatMinutes = 30;
    int repeatCount = 3;
    bool sendOnEnd = true;
    std::string port;
    std::string centre;
    std::string station;  // the monitor's name, opening every text
};

// Read on the window thread (or before any thread runs).
SmsConfig SmsConfigOf(const SysSettings& settings);

}  // namespace vth
