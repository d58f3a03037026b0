#pragma once

#include <string>

#include "alarm/AlarmListener.h"

namespace vth {

// The text message of an alarm event: station, point, event, the reading and its time,
// e.g. "【冷库监测】测点1(冷库A) 温度上限报警，温度35.2℃，湿度60.1%RH，2024-05-01 12:00:00".
// `reminder` > 0 marks the n-th repeat of a lasting alarm. Values the event has none of
// (communication events) are left out.
std::string SmsAlarmText(const AlarmNotice& notice, const std::string& station, int reminder = 0);

}  // namespace vth
