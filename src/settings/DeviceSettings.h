#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/SysSettings.h"

namespace vth {

class Recorder;

// One storage interval as the dialog's three edits hold it.
struct IntervalValue {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    bool operator==(const IntervalValue&) const = default;
};

// What the device management dialog edits, as values.
struct DeviceSettingsValues {
    IntervalValue normal;
    IntervalValue alarm;
    std::string port;
};

enum class IntervalPart { Hours, Minutes, Seconds };

inline constexpr int kMaxIntervalHours = 24;
inline constexpr int kMaxIntervalMinutesOrSeconds = 59;

inline constexpr const char* kPortNameInvalidText =
    "请选择或输入有效的通信端口（COMn或以/开头的设备路径）！";
inline constexpr const char* kPortNotSavedText = "无法写入sys.ini，通信端口未改变！";
inline constexpr const char* kIntervalNotRecordedText =
    "无法写入审计记录，存储间隔未发送到节点！";

// The number an interval edit holds: its digits, 0 for none; beyond int range counts as
// the largest int (and is clamped like any other large value).
long long IntervalPartNumber(const std::string& text);
// An hours value above 24 becomes 24; a minutes or seconds value of 60 or more becomes 59.
int ClampIntervalPart(IntervalPart part, long long value);
// What the edit shows after the operator typed `text`: the clamped number when clamping
// changed it, nothing when the text stays as typed.
std::optional<std::string> ClampedIntervalText(IntervalPart part, const std::string& text);

uint32_t IntervalSeconds(const IntervalValue& v);
IntervalValue IntervalFromSettings(const SysSettings::Hms& hms);
// "0:30:00"
std::string IntervalText(const IntervalValue& v);

DeviceSettingsValues DeviceSettingsFromSettings(const SysSettings& settings);

// What a confirmation does: the interval commands to queue (seconds), only for an interval
// that differs from the one the node last reported, and the port to store, only when it
// differs from the stored one.
struct DeviceSettingsPlan {
    std::optional<uint32_t> normalSeconds;
    std::optional<uint32_t> alarmSeconds;
    std::optional<std::string> port;
    bool empty() const { return !normalSeconds && !alarmSeconds && !port; }
};
DeviceSettingsPlan PlanDeviceSettings(const SysSettings& settings,
                                      const DeviceSettingsValues& values);

// OK of the dialog, in this order: the normal-state interval command, the alarm-state one
// (both to the node the link serves, each recorded in the audit trail before it is queued;
// nothing is sent when that record cannot be written), then a changed port is checked,
// stored in sys.ini with its audit row, and `restart` runs. False, with the message shown,
// when the dialog should stay open.
bool ApplyDeviceSettings(Recorder& app, const DeviceSettingsValues& values,
                         const std::function<void()>& restart,
                         const std::string& iniPath = kSysIniPath);

}  // namespace vth
