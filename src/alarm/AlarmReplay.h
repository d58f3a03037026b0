#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "alarm/AlarmTracker.h"

namespace vth {

// How long a WAV file plays: its sample bytes over the format's bytes per second;
// nothing for a file that is not a readable WAV.
std::optional<std::chrono::milliseconds> WavPlayTime(const std::string& path);

// How often the alarm sound starts again while it is wanted: once per play of the file,
// so it sounds without a pause; never faster than kMinReplay (a click of a file must not
// restart the sound system all the time), and kUnknownReplay when the length is unknown.
inline constexpr std::chrono::milliseconds kMinReplay{500};
inline constexpr std::chrono::milliseconds kUnknownReplay{2000};
std::chrono::milliseconds AlarmReplayPeriod(const std::string& path);

// The banner's line: "报警：" and each alarm as "name event", acknowledged ones with
// "（已确认）", separated by "；"; "" for none.
std::string AlarmBannerText(const std::vector<ActiveAlarm>& alarms);

}  // namespace vth
