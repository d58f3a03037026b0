#pragma once

namespace vth {

// The Alarm_Event texts the live alarms write besides MakeAlarmEvent's.
inline constexpr const char* kTempAlarmEndText = "温度报警解除";
inline constexpr const char* kRHAlarmEndText = "湿度报警解除";
inline constexpr const char* kCommFaultText = "通信故障报警";
inline constexpr const char* kCommRestoredText = "通信恢复";

// The banner's button, and the audit action it records.
inline constexpr const char* kAcknowledgeText = "确认报警";

}  // namespace vth
