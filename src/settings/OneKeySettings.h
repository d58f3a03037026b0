#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/SysSettings.h"

namespace vth {

// The four switches of the one-key dialog, in the order of their check boxes.
struct OneKeySwitches {
    int32_t autoSyncHistory = 1;     // 1024 自动同步历史值
    int32_t autoSyncNodeTime = 1;    // 1025 自动同步节点时间
    int32_t autoSyncServerTime = 1;  // 1026 自动同步服务器时间 (hidden)
    int32_t clearAfterSync = 1;      // 1027 同步完自动清空数据
    bool operator==(const OneKeySwitches&) const = default;
};

OneKeySwitches OneKeySwitchesFromSettings(const SysSettings& settings);

// OK of the dialog: each switch that differs from its setting, in check-box order, is set
// and written with "%d" under [一键同步设置], then recorded in the audit trail (old and
// new value) in a session of its own. Unchanged switches are neither written nor
// recorded. Returns the keys written.
std::vector<SysKey> SaveOneKeySwitches(SysSettings& settings, const OneKeySwitches& chosen,
                                       int32_t userLevel,
                                       const std::string& iniPath = kSysIniPath);

}  // namespace vth
