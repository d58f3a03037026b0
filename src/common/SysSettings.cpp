#include "common/SysSettings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <type_traits>
#include <variant>

#include "common/IniFile.h"

namespace vth {

namespace {

// Where a key's value lives in SysSettings; monostate for a key read and not kept.
template <typename T>
using FieldOf = T& (*)(SysSettings&);
using Field = std::variant<std::monostate, FieldOf<Relaxed<uint8_t>>, FieldOf<Relaxed<uint16_t>>,
                           FieldOf<Relaxed<int32_t>>, FieldOf<Relaxed<float>>,
                           FieldOf<std::string>>;

// Keys whose value is questioned at load; every other key takes whatever atoi/atof make.
enum class Check {
    None,
    Positive,  // a whole number above 0, or the default with a warning
    Uncut,     // a value the read size cuts is named in a warning
};

struct KeyEntry {
    SysKey id;
    const char* section;
    const char* key;
    const char* defaultText;
    std::size_t readSize;
    Field field;
    Check check = Check::None;
};

constexpr const char* kBasic = "基本参数";
constexpr const char* kLimits = "报警设置";
constexpr const char* kAlarm = "报警基本设置";
constexpr const char* kSms = "短信报警设置";
constexpr const char* kOneKey = "一键同步设置";
constexpr const char* kCommFail = "通信中断设置";
constexpr const char* kDatabase = "数据库";

// Port keys hold device paths here ("/dev/ttyUSB0", "/dev/serial/by-id/…"), which a
// 10-byte read would cut; they get a path's room. "COMn" names read the same either way.
constexpr std::size_t kPortReadSize = 260;

#define VTH_FIELD(member) Field(+[](SysSettings& s) -> auto& { return s.member; })

// The one place that names each key: section, key, default, read size, field.
constexpr KeyEntry kKeys[] = {
    {SysKey::MonitorName, kBasic, "监测名称", "温湿度自动监测系统", 30, VTH_FIELD(MonitorName)},
    {SysKey::HostCode, kBasic, "主机软件编码", "1", 30, VTH_FIELD(HostCode)},
    {SysKey::PointCount, kBasic, "监控测点数", "1", 10, Field()},
    {SysKey::NormalIntervalHours, kBasic, "数据保存间隔小时", "0", 10, VTH_FIELD(NormalInterval.hours)},
    {SysKey::NormalIntervalMinutes, kBasic, "数据保存间隔分钟", "30", 10, VTH_FIELD(NormalInterval.minutes)},
    {SysKey::NormalIntervalSeconds, kBasic, "数据保存间隔秒", "0", 10, VTH_FIELD(NormalInterval.seconds)},
    {SysKey::AlarmIntervalHours, kBasic, "报警数据保存间隔小时", "0", 10, VTH_FIELD(AlarmInterval.hours)},
    {SysKey::AlarmIntervalMinutes, kBasic, "报警数据保存间隔分钟", "2", 10, VTH_FIELD(AlarmInterval.minutes)},
    {SysKey::AlarmIntervalSeconds, kBasic, "报警数据保存间隔秒", "0", 10, VTH_FIELD(AlarmInterval.seconds)},
    {SysKey::CommPort, kBasic, "数据通信端口", "COM1", kPortReadSize, VTH_FIELD(CommPort), Check::Uncut},
    {SysKey::PollIntervalMs, kBasic, "轮询数据时间毫秒", "500", 10, VTH_FIELD(PollIntervalMs), Check::Positive},
    {SysKey::UnifiedTempWarnUp, kLimits, "统一温度报警上限", "100", 10, VTH_FIELD(UnifiedTempWarnUp)},
    {SysKey::UnifiedTempWarnLow, kLimits, "统一温度报警下限", "0", 10, VTH_FIELD(UnifiedTempWarnLow)},
    {SysKey::UnifiedRHWarnUp, kLimits, "统一湿度报警上限", "100", 10, VTH_FIELD(UnifiedRHWarnUp)},
    {SysKey::UnifiedRHWarnLow, kLimits, "统一湿度报警下限", "0", 10, VTH_FIELD(UnifiedRHWarnLow)},
    {SysKey::AlarmRecordEnabled, kAlarm, "是否开启报警事件记录", "1", 10, VTH_FIELD(AlarmRecordEnabled)},
    {SysKey::AlarmRecordHours, kAlarm, "报警记录间隔小时", "0", 10, VTH_FIELD(AlarmRecordInterval.hours)},
    {SysKey::AlarmRecordMinutes, kAlarm, "报警记录间隔分钟", "2", 10, VTH_FIELD(AlarmRecordInterval.minutes)},
    {SysKey::AlarmRecordSeconds, kAlarm, "报警记录间隔秒", "0", 10, VTH_FIELD(AlarmRecordInterval.seconds)},
    {SysKey::AlarmSoundEnabled, kAlarm, "是否开启报警声音", "1", 10, VTH_FIELD(AlarmSoundEnabled)},
    {SysKey::AlarmSoundSource, kAlarm, "报警声音单选按钮", "0", 10, VTH_FIELD(AlarmSoundSource)},
    {SysKey::AlarmSoundIndex, kAlarm, "自带报警声音索引", "0", 10, VTH_FIELD(AlarmSoundIndex)},
    {SysKey::ChosenSoundPath, kAlarm, "选择报警声音文件路径", "", 100, VTH_FIELD(ChosenSoundPath)},
    {SysKey::AlarmSoundPath, kAlarm, "报警声音文件路径", "./AlarmSound/Alarm1.wav", 100, VTH_FIELD(AlarmSoundPath)},
    {SysKey::LiveAlarmEnabled, kAlarm, "启用实时报警", "0", 10, VTH_FIELD(LiveAlarmEnabled)},
    {SysKey::SmsEnabled, kSms, "是否开启短信报警", "1", 10, VTH_FIELD(SmsEnabled)},
    {SysKey::Phone1Enabled, kSms, "是否开启第1个手机号", "0", 10, VTH_FIELD(PhoneEnabled[0])},
    {SysKey::Phone1Number, kSms, "第1个手机号", "", 15, VTH_FIELD(PhoneNumber[0])},
    {SysKey::Phone2Enabled, kSms, "是否开启第2个手机号", "0", 10, VTH_FIELD(PhoneEnabled[1])},
    {SysKey::Phone2Number, kSms, "第2个手机号", "", 15, VTH_FIELD(PhoneNumber[1])},
    {SysKey::Phone3Enabled, kSms, "是否开启第3个手机号", "0", 10, VTH_FIELD(PhoneEnabled[2])},
    {SysKey::Phone3Number, kSms, "第3个手机号", "", 15, VTH_FIELD(PhoneNumber[2])},
    {SysKey::Phone4Enabled, kSms, "是否开启第4个手机号", "0", 10, VTH_FIELD(PhoneEnabled[3])},
    {SysKey::Phone4Number, kSms, "第4个手机号", "", 15, VTH_FIELD(PhoneNumber[3])},
    {SysKey::Phone5Enabled, kSms, "是否开启第5个手机号", "0", 10, VTH_FIELD(PhoneEnabled[4])},
    {SysKey::Phone5Number, kSms, "第5个手机号", "", 15, VTH_FIELD(PhoneNumber[4])},
    {SysKey::SmsPort, kSms, "短信报警端口", "COM2", kPortReadSize, VTH_FIELD(SmsPort), Check::Uncut},
    {SysKey::SmsCentre, kSms, "短信息中心号码", "", 20, VTH_FIELD(SmsCentre)},
    {SysKey::SendOnAlarmStart, kSms, "报警开始发送", "1", 10, VTH_FIELD(SendOnAlarmStart)},
    {SysKey::SendDuringAlarm, kSms, "报警期间发送", "0", 10, VTH_FIELD(SendDuringAlarm)},
    {SysKey::SmsRepeatMinutes, kSms, "短信报警发送间隔", "30", 10, VTH_FIELD(SmsRepeatMinutes)},
    {SysKey::SmsRepeatCount, kSms, "短信报警发送次数", "3", 10, VTH_FIELD(SmsRepeatCount)},
    {SysKey::SendOnAlarmEnd, kSms, "报警结束发送", "1", 10, VTH_FIELD(SendOnAlarmEnd)},
    {SysKey::AutoSyncHistory, kOneKey, "自动同步历史数据", "1", 10, VTH_FIELD(AutoSyncHistory)},
    {SysKey::AutoSyncNodeTime, kOneKey, "自动同步节点时间", "1", 10, VTH_FIELD(AutoSyncNodeTime)},
    {SysKey::AutoSyncServerTime, kOneKey, "自动同步服务器时间", "1", 10, VTH_FIELD(AutoSyncServerTime)},
    {SysKey::ClearAfterSync, kOneKey, "同步完自动清空数据", "1", 10, VTH_FIELD(ClearAfterSync)},
    {SysKey::CommFailLimit, kCommFail, "中断次数", "20", 10, VTH_FIELD(CommFailLimit)},
    {SysKey::SendRetryLimit, kCommFail, "失败发送次数", "3", 10, VTH_FIELD(SendRetryLimit)},
    {SysKey::MainDbUrl, kDatabase, "主数据库", "", 512, VTH_FIELD(MainDbUrl), Check::Uncut},
};

#undef VTH_FIELD

constexpr bool tableFollowsEnum() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        if (static_cast<std::size_t>(kKeys[i].id) != i)
            return false;
    return std::size(kKeys) == static_cast<std::size_t>(SysKey::Count);
}
static_assert(tableFollowsEnum(), "kKeys must list every SysKey once, in enum order");

const KeyEntry* entryOf(SysKey key) {
    const auto i = static_cast<std::size_t>(key);
    return i < std::size(kKeys) ? &kKeys[i] : nullptr;
}

template <typename F>
using Stored = std::remove_cvref_t<decltype(std::declval<F&>().load())>;

void storeText(SysSettings& s, const Field& field, const std::string& text) {
    std::visit(
        [&](auto get) {
            if constexpr (!std::is_same_v<decltype(get), std::monostate>) {
                auto& f = get(s);
                using F = std::remove_reference_t<decltype(f)>;
                if constexpr (std::is_same_v<F, std::string>)
                    f = text;
                else if constexpr (std::is_same_v<F, Relaxed<float>>)
                    f = static_cast<float>(std::atof(text.c_str()));
                else  // wider values keep their low bits, as the field's width dictates
                    f = static_cast<Stored<F>>(std::atoi(text.c_str()));
            }
        },
        field);
}

std::string formatField(const SysSettings& settings, const Field& field) {
    // The accessors only read here.
    auto& s = const_cast<SysSettings&>(settings);
    return std::visit(
        [&](auto get) -> std::string {
            if constexpr (std::is_same_v<decltype(get), std::monostate>) {
                return {};
            } else {
                auto& f = get(s);
                using F = std::remove_reference_t<decltype(f)>;
                char buf[64];
                if constexpr (std::is_same_v<F, std::string>)
                    return f;
                else if constexpr (std::is_same_v<F, Relaxed<float>>)
                    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(f.load()));
                else
                    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(f.load()));
                return buf;
            }
        },
        field);
}

// Stores the value when its kind fits the field; an integer fits a limit too.
template <typename V>
bool assign(SysSettings& s, const Field& field, const V& value) {
    return std::visit(
        [&](auto get) -> bool {
            if constexpr (std::is_same_v<decltype(get), std::monostate>) {
                return false;
            } else {
                auto& f = get(s);
                using F = std::remove_reference_t<decltype(f)>;
                if constexpr (std::is_same_v<F, std::string>) {
                    if constexpr (std::is_same_v<V, std::string>) {
                        f = value;
                        return true;
                    }
                } else if constexpr (std::is_same_v<F, Relaxed<float>>) {
                    if constexpr (std::is_arithmetic_v<V>) {
                        f = static_cast<float>(value);
                        return true;
                    }
                } else if constexpr (std::is_same_v<V, int32_t>) {
                    f = static_cast<Stored<F>>(value);
                    return true;
                }
                return false;
            }
        },
        field);
}

template <typename V>
bool save(SysSettings& settings, SysKey key, const V& value, const std::string& path) {
    const KeyEntry* e = entryOf(key);
    if (!e || !assign(settings, e->field, value))
        return false;
    return IniFile::WriteString(path, e->section, e->key, formatField(settings, e->field));
}

// The whole text as an integer, with the sign atoi allows; the reader trimmed it already.
std::optional<long long> wholeNumber(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    long long v = 0;
    const auto [at, ec] = std::from_chars(begin, end, v);
    if (begin == end || ec != std::errc{} || at != end)
        return std::nullopt;
    return v;
}

std::string keyName(const std::string& path, const KeyEntry& e) {
    return path + ": [" + e.section + "] " + e.key;
}

// The value to store, and a warning when the key's check refuses what the file holds.
std::string checked(const KeyEntry& e, const IniFile::Value& value, const std::string& path,
                    std::vector<std::string>& warnings) {
    switch (e.check) {
        case Check::None:
            break;
        case Check::Positive:
            // atoi would make 0 of "abc", which polls the bus as fast as it answers.
            if (const auto n = wholeNumber(value.text); !n || *n <= 0) {
                warnings.push_back(keyName(path, e) + "=\"" + value.text +
                                   "\" is not a whole number above 0; the default " +
                                   e.defaultText + " is used");
                return e.defaultText;
            }
            break;
        case Check::Uncut:
            if (value.cut)
                warnings.push_back(keyName(path, e) + " is longer than " +
                                   std::to_string(e.readSize - 1) + " bytes; only \"" +
                                   value.text + "\" is used");
            break;
    }
    return value.text;
}

}  // namespace

std::vector<std::string> LoadSysSettings(SysSettings& settings, const std::string& path) {
    std::vector<std::string> warnings;
    for (const KeyEntry& e : kKeys) {
        const IniFile::Value value =
            IniFile::Read(path, e.section, e.key, e.defaultText, e.readSize);
        storeText(settings, e.field, checked(e, value, path, warnings));
    }
    // The program serves one node; 监控测点数 is read like the others and not used.
    settings.PointCount = 1;
    return warnings;
}

bool SaveSysSetting(SysSettings& settings, SysKey key, int32_t value, const std::string& path) {
    return save(settings, key, value, path);
}

bool SaveSysSetting(SysSettings& settings, SysKey key, double value, const std::string& path) {
    return save(settings, key, value, path);
}

bool SaveSysSetting(SysSettings& settings, SysKey key, const std::string& value,
                    const std::string& path) {
    return save(settings, key, value, path);
}

std::string FormatSysSetting(const SysSettings& settings, SysKey key) {
    const KeyEntry* e = entryOf(key);
    return e ? formatField(settings, e->field) : std::string();
}

std::string ReadMainDbUrl(const std::string& path) {
    const KeyEntry& e = kKeys[static_cast<std::size_t>(SysKey::MainDbUrl)];
    return IniFile::Read(path, e.section, e.key, e.defaultText, e.readSize).text;
}

std::string SysKeyName(SysKey key) {
    const KeyEntry* e = entryOf(key);
    return e ? e->key : std::string();
}

std::string ReadBackgroundBmp(const std::string& section, const std::string& path) {
    struct Skin {
        const char* section;
        const char* defaultPath;
    };
    static constexpr Skin kSkins[] = {
        {"TitleDlgBk", "./background/title.bmp"},
        {"BtnDlgBk", "./background/title.bmp"},
        {"StateDlgBk", "./background/title.bmp"},
        {"IdShowDlgBk", "./background/title.bmp"},
        {"RealDataDlgBk", "./background/RealDataView.bmp"},
    };
    const char* defaultPath = "";
    for (const Skin& skin : kSkins)
        if (section == skin.section)
            defaultPath = skin.defaultPath;
    return IniFile::GetString(path, section, "bmp", defaultPath, 260);
}

}  // namespace vth
