#include "settings/OneKeySettings.h"

#include "audit/AuditLog.h"

namespace vth {

namespace {

struct Switch {
    SysKey key;
    const char* name;  // the key in sys.ini, also the audit row's label
    Relaxed<int32_t> SysSettings::*setting;
    int32_t OneKeySwitches::*member;
};
constexpr Switch kSwitches[] = {
    {SysKey::AutoSyncHistory, "自动同步历史数据", &SysSettings::AutoSyncHistory,
     &OneKeySwitches::autoSyncHistory},
    {SysKey::AutoSyncNodeTime, "自动同步节点时间", &SysSettings::AutoSyncNodeTime,
     &OneKeySwitches::autoSyncNodeTime},
    {SysKey::AutoSyncServerTime, "自动同步服务器时间", &SysSettings::AutoSyncServerTime,
     &OneKeySwitches::autoSyncServerTime},
    {SysKey::ClearAfterSync, "同步完自动清空数据", &SysSettings::ClearAfterSync,
     &OneKeySwitches::clearAfterSync},
};

std::string keyed(const char* name, int32_t value) {
    return std::string(name) + "=" + std::to_string(value);
}

}  // namespace

OneKeySwitches OneKeySwitchesFromSettings(const SysSettings& s) {
    OneKeySwitches v;
    for (const Switch& sw : kSwitches)
        v.*sw.member = (s.*sw.setting).load();
    return v;
}

std::vector<SysKey> SaveOneKeySwitches(SysSettings& settings, const OneKeySwitches& chosen,
                                       int32_t userLevel, const std::string& iniPath) {
    std::vector<SysKey> written;
    for (const Switch& sw : kSwitches) {
        const int32_t old = (settings.*sw.setting).load();
        const int32_t now = chosen.*sw.member;
        if (old == now)
            continue;
        // A file that cannot be written is not reported; the setting holds for this run.
        if (SaveSysSetting(settings, sw.key, now, iniPath))
            written.push_back(sw.key);
        AuditEntry e;
        e.userLevel = userLevel;
        e.action = audit::kOneKeySettings;
        e.oldValue = keyed(sw.name, old);
        e.newValue = keyed(sw.name, now);
        e.rowCount = 1;
        AppendAudit(e);
    }
    return written;
}

}  // namespace vth
