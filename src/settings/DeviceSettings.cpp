#include "settings/DeviceSettings.h"

#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "link/Recorder.h"
#include "settings/PortList.h"

namespace vth {

namespace {

constexpr const char* kNormalIntervalName = "正常数据保存间隔";
constexpr const char* kAlarmIntervalName = "报警数据保存间隔";
constexpr const char* kPortName = "数据通信端口";

std::string keyed(const char* name, const std::string& value) { return std::string(name) + "=" + value; }

}  // namespace

long long IntervalPartNumber(const std::string& text) {
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            continue;
        if (v > (std::numeric_limits<int>::max() - (c - '0')) / 10)
            return std::numeric_limits<int>::max();
        v = v * 10 + (c - '0');
    }
    return v;
}

int ClampIntervalPart(IntervalPart part, long long value) {
    const long long top = part == IntervalPart::Hours ? kMaxIntervalHours : kMaxIntervalMinutesOrSeconds;
    if (value > top)
        return static_cast<int>(top);
    return value < 0 ? 0 : static_cast<int>(value);
}

std::optional<std::string> ClampedIntervalText(IntervalPart part, const std::string& text) {
    const long long typed = IntervalPartNumber(text);
    const int clamped = ClampIntervalPart(part, typed);
    if (clamped == typed)
        return std::nullopt;
    return std::to_string(clamped);
}

uint32_t IntervalSeconds(const IntervalValue& v) {
    return static_cast<uint32_t>(v.hours) * 3600u + static_cast<uint32_t>(v.minutes) * 60u +
           static_cast<uint32_t>(v.seconds);
}

IntervalValue IntervalFromSettings(const SysSettings::Hms& hms) {
    return {hms.hours.load(), hms.minutes.load(), hms.seconds.load()};
}

std::string IntervalText(const IntervalValue& v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", v.hours, v.minutes, v.seconds);
    return buf;
}

DeviceSettingsValues DeviceSettingsFromSettings(const SysSettings& s) {
    DeviceSettingsValues v;
    v.normal = IntervalFromSettings(s.NormalInterval);
    v.alarm = IntervalFromSettings(s.AlarmInterval);
    v.port = s.CommPort;
    return v;
}

DeviceSettingsPlan PlanDeviceSettings(const SysSettings& s, const DeviceSettingsValues& v) {
    DeviceSettingsPlan plan;
    if (v.normal != IntervalFromSettings(s.NormalInterval))
        plan.normalSeconds = IntervalSeconds(v.normal);
    if (v.alarm != IntervalFromSettings(s.AlarmInterval))
        plan.alarmSeconds = IntervalSeconds(v.alarm);
    if (v.port != s.CommPort)
        plan.port = v.port;
    return plan;
}

bool ApplyDeviceSettings(Recorder& app, const DeviceSettingsValues& v,
                         const std::function<void()>& restart, const std::string& iniPath) {
    SysSettings& settings = app.settings();
    Notifier& notifier = app.notifier();
    const DeviceSettingsPlan plan = PlanDeviceSettings(settings, v);
    // Refused before any step, so a second OK does not send the intervals again.
    if (plan.port && !IsUsablePortName(*plan.port)) {
        notifier.showMessage(kPortNameInvalidText);
        return false;
    }

    // The node the link serves, whatever point the operator looks at.
    const int nodeId = app.points().CurPointIndex + 1;
    const std::time_t now = std::time(nullptr);
    auto entry = [&](int pointId, std::string oldValue, std::string newValue) {
        AuditEntry e;
        e.userLevel = app.UserLevel();
        e.action = audit::kDeviceSettings;
        e.pointId = pointId;
        e.oldValue = std::move(oldValue);
        e.newValue = std::move(newValue);
        e.rowCount = 1;
        return e;
    };

    std::vector<AuditEntry> asked;
    if (plan.normalSeconds)
        asked.push_back(entry(nodeId,
                              keyed(kNormalIntervalName, IntervalText(IntervalFromSettings(settings.NormalInterval))),
                              keyed(kNormalIntervalName, IntervalText(v.normal))));
    if (plan.alarmSeconds)
        asked.push_back(entry(nodeId,
                              keyed(kAlarmIntervalName, IntervalText(IntervalFromSettings(settings.AlarmInterval))),
                              keyed(kAlarmIntervalName, IntervalText(v.alarm))));
    // The rows of the interval commands asked for, all or none, before any is queued.
    if (!AppendAuditAll(asked, now)) {
        notifier.showMessage(kIntervalNotRecordedText);
        return false;
    }
    // Neither interval is stored here: the settings follow the node's own report.
    if (plan.normalSeconds)
        app.link().SetNormalInterval(static_cast<uint8_t>(nodeId), *plan.normalSeconds);
    if (plan.alarmSeconds)
        app.link().SetAlarmInterval(static_cast<uint8_t>(nodeId), *plan.alarmSeconds);

    if (plan.port) {
        const std::string old = settings.CommPort;
        if (!SaveSysSetting(settings, SysKey::CommPort, *plan.port, iniPath)) {
            // A restart would only open the old port again.
            settings.CommPort = old;
            notifier.showMessage(kPortNotSavedText);
            // Open for another port only when nothing was sent; else a second OK would
            // send the intervals again.
            return !asked.empty();
        }
        AppendAudit(entry(0, keyed(kPortName, old), keyed(kPortName, *plan.port)));
        if (restart)
            restart();
    }
    return true;
}

}  // namespace vth
