#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Relaxed.h"

namespace vth {

inline constexpr const char* kSysIniPath = "./sys.ini";
inline constexpr const char* kBackgroundIniPath = "./background.ini";
inline constexpr int kPhoneCount = 5;

// The values of sys.ini for the whole run, each starting at its key's default. The link
// threads read the numbers while the window thread may change them, so every number is
// a Relaxed word; texts are only touched on the window thread.
struct SysSettings {
    struct Hms {
        Relaxed<uint8_t> hours, minutes, seconds;
    };

    // 基本参数
    std::string MonitorName{"温湿度自动监测系统"};
    Relaxed<uint16_t> HostCode{1};
    Relaxed<uint8_t> PointCount{1};  // one point served for the whole run
    Hms NormalInterval{0, 30, 0};    // node storage interval in normal state
    Hms AlarmInterval{0, 2, 0};      // node storage interval in alarm state
    std::string CommPort{"COM1"};
    Relaxed<int32_t> PollIntervalMs{500};

    // 报警设置
    Relaxed<float> UnifiedTempWarnUp{100.0f};
    Relaxed<float> UnifiedTempWarnLow{0.0f};
    Relaxed<float> UnifiedRHWarnUp{100.0f};
    Relaxed<float> UnifiedRHWarnLow{0.0f};

    // 报警基本设置
    Relaxed<int32_t> AlarmRecordEnabled{1};
    Hms AlarmRecordInterval{0, 2, 0};
    Relaxed<int32_t> AlarmSoundEnabled{1};
    Relaxed<int32_t> AlarmSoundSource{0};  // 0 built-in sound, 1 chosen file
    Relaxed<int32_t> AlarmSoundIndex{0};   // built-in sound 0..4
    std::string ChosenSoundPath;
    std::string AlarmSoundPath{"./AlarmSound/Alarm1.wav"};  // the file actually played
    // Live readings judged, alarm events recorded, sound and text messages; 0 for a file
    // without the key, so an older station keeps its old behaviour.
    Relaxed<int32_t> LiveAlarmEnabled{0};

    // 短信报警设置
    Relaxed<int32_t> SmsEnabled{1};
    std::array<Relaxed<int32_t>, kPhoneCount> PhoneEnabled{};
    std::array<std::string, kPhoneCount> PhoneNumber{};
    std::string SmsPort{"COM2"};
    std::string SmsCentre;
    Relaxed<int32_t> SendOnAlarmStart{1};
    Relaxed<int32_t> SendDuringAlarm{0};
    Relaxed<int32_t> SmsRepeatMinutes{30};
    Relaxed<int32_t> SmsRepeatCount{3};
    Relaxed<int32_t> SendOnAlarmEnd{1};

    // 一键同步设置
    Relaxed<int32_t> AutoSyncHistory{1};
    Relaxed<int32_t> AutoSyncNodeTime{1};
    Relaxed<int32_t> AutoSyncServerTime{1};
    Relaxed<int32_t> ClearAfterSync{1};

    // 通信中断设置
    Relaxed<int32_t> CommFailLimit{20};
    Relaxed<int32_t> SendRetryLimit{3};

    // 数据库: a PostgreSQL URI for a central main database; empty for the local file.
    // $VORN_DB_URL wins over it (see MainDbUrl).
    std::string MainDbUrl;
};

// The keys of sys.ini, in the order they are read.
enum class SysKey {
    MonitorName,
    HostCode,
    PointCount,
    NormalIntervalHours,
    NormalIntervalMinutes,
    NormalIntervalSeconds,
    AlarmIntervalHours,
    AlarmIntervalMinutes,
    AlarmIntervalSeconds,
    CommPort,
    PollIntervalMs,
    UnifiedTempWarnUp,
    UnifiedTempWarnLow,
    UnifiedRHWarnUp,
    UnifiedRHWarnLow,
    AlarmRecordEnabled,
    AlarmRecordHours,
    AlarmRecordMinutes,
    AlarmRecordSeconds,
    AlarmSoundEnabled,
    AlarmSoundSource,
    AlarmSoundIndex,
    ChosenSoundPath,
    AlarmSoundPath,
    LiveAlarmEnabled,
    SmsEnabled,
    Phone1Enabled,
    Phone1Number,
    Phone2Enabled,
    Phone2Number,
    Phone3Enabled,
    Phone3Number,
    Phone4Enabled,
    Phone4Number,
    Phone5Enabled,
    Phone5Number,
    SmsPort,
    SmsCentre,
    SendOnAlarmStart,
    SendDuringAlarm,
    SmsRepeatMinutes,
    SmsRepeatCount,
    SendOnAlarmEnd,
    AutoSyncHistory,
    AutoSyncNodeTime,
    AutoSyncServerTime,
    ClearAfterSync,
    CommFailLimit,
    SendRetryLimit,
    MainDbUrl,
    Count
};

// Keys of phone 1..5 by index 0..4.
constexpr SysKey phoneEnabledKey(int index) {
    return static_cast<SysKey>(static_cast<int>(SysKey::Phone1Enabled) + 2 * index);
}
constexpr SysKey phoneNumberKey(int index) {
    return static_cast<SysKey>(static_cast<int>(SysKey::Phone1Number) + 2 * index);
}

// Every key in table order, each missing key or file giving the default; numbers through
// atoi/atof, kept in the field's width. PointCount ends as 1 whatever the file holds.
// Two kinds of value are not taken silently; each gives one warning line naming its key
// and value: a polling period that is no whole number above 0 (the default is used), and
// a port name longer than its read size (it is cut as any value is).
std::vector<std::string> LoadSysSettings(SysSettings& settings,
                                         const std::string& path = kSysIniPath);

// Sets the key's field and writes the field back to the file at once: integers as "%d"
// of the stored value (so an 8-bit field stores its low byte), the unified limits as
// "%.1f", texts as given. An integer may go to a limit; any other mix of value and key
// kind, and 监控测点数, changes nothing and returns false. False also when the file
// could not be written; the field keeps the new value then.
bool SaveSysSetting(SysSettings& settings, SysKey key, int32_t value,
                    const std::string& path = kSysIniPath);
bool SaveSysSetting(SysSettings& settings, SysKey key, double value,
                    const std::string& path = kSysIniPath);
bool SaveSysSetting(SysSettings& settings, SysKey key, const std::string& value,
                    const std::string& path = kSysIniPath);

// The text the writer would put in the file for the key's current field; "" for
// 监控测点数, which has no field.
std::string FormatSysSetting(const SysSettings& settings, SysKey key);

// Only the 主数据库 key of the file, for the database layer, which holds no SysSettings.
std::string ReadMainDbUrl(const std::string& path = kSysIniPath);

// The key's name as the file spells it ("统一温度报警上限"); "" for no key.
std::string SysKeyName(SysKey key);

// Background picture of a skinned window: key "bmp" of its section in background.ini.
std::string ReadBackgroundBmp(const std::string& section,
                              const std::string& path = kBackgroundIniPath);

}  // namespace vth
