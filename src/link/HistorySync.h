#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/Clock.h"
#include "common/Notifier.h"
#include "common/Relaxed.h"
#include "common/SysSettings.h"
#include "link/CComm485.h"
#include "link/StorageWorker.h"

namespace vth {

// Collection of the history stored in the current node: one record per request, the
// next asked for while the current one is committed; the position moves only past
// committed records. The dispatcher hands over what the node said;
// the work runs on the storage worker in that order, so a database held by another
// program delays the collection but never the live values.
class HistorySync {
public:
    enum class Start { Started, Busy, AllDone };
    static constexpr auto kRetryPeriod = std::chrono::seconds(10);
    static constexpr const char* kInsertFailed = "写入历史温湿度数据时错误！";
    static constexpr const char* kPositionFailed = "更新节点同步历史数据条数错误！";
    static constexpr const char* kResetFailed = "节点同步历史数据条数置零错误！";
    static constexpr const char* kStorageBack = "历史数据写入已恢复";
    static constexpr const char* kBackupBack = "备份数据库已恢复写入";
    static std::string backupDownText();

    HistorySync(CComm485& link, SysSettings& settings, Notifier& notifier,
                StorageWorker& storage, Clock& clock);

    // From the dispatcher: the node's record count (pointId is the current point's),
    // one record, the log cleared, a record request given up.
    void onCount(int pointId, uint8_t node, uint32_t count);
    void onRecord(uint8_t node, uint32_t number, uint32_t stamp, float temperature,
                  float humidity);
    void onCleared(uint8_t node);
    void onGivenUp(uint32_t recordNumber);
    // Identification or emptied send queues: whatever was under way is stale.
    void reset();
    // The operator's start; shows "正在同步数据！" or "所有数据已经同步完成！" when there
    // is nothing to start.
    Start startManual(int pointId);
    // Records done of total after every collected or skipped record (storage worker).
    void setProgress(std::function<void(uint32_t done, uint32_t total)> progress);

    // Read by anyone; written on the storage worker (and `syncing` by the manual start).
    Relaxed<int32_t> syncing{0};
    Relaxed<uint32_t> recordCount{0};
    Relaxed<uint32_t> syncedCount{0};

private:
    void count(int pointId, uint8_t node, uint32_t total, bool resume);
    void record(uint8_t node, uint32_t number, uint32_t stamp, float t, float h);
    void fail(const char* text, int pointId, uint8_t node);
    void recovered();
    void finish(uint8_t node);
    void backupState(bool written);

    CComm485& m_link;
    SysSettings& m_settings;
    Notifier& m_notifier;
    StorageWorker& m_storage;
    Clock& m_clock;
    std::function<void(uint32_t, uint32_t)> m_progress;
    // Storage worker only.
    bool m_active = false;   // a record is asked for, or a retry is due
    bool m_failing = false;  // StorageFailing raised
    bool m_backupDown = false;
};

}  // namespace vth
