#include "link/HistorySync.h"

#include <ctime>

#include "db/MainConnection.h"
#include "db/NodeStore.h"
#include "link/NodeFrame.h"

namespace vth {

namespace {
constexpr std::time_t kMaxAhead = 30 * 24 * 3600;

bool storable(std::time_t when, std::time_t now, float t, float h) {
    return t >= -40.0f && t <= 125.0f && h >= 0.0f && h <= 100.0f && when <= now + kMaxAhead;
}
}  // namespace

std::string HistorySync::backupDownText() { return "备份数据库无法写入：" + BackupDbPath(); }

HistorySync::HistorySync(CComm485& link, SysSettings& settings, Notifier& notifier,
                         StorageWorker& storage, Clock& clock)
    : m_link(link), m_settings(settings), m_notifier(notifier), m_storage(storage), m_clock(clock) {}

void HistorySync::setProgress(std::function<void(uint32_t, uint32_t)> progress) {
    m_progress = std::move(progress);
}

void HistorySync::onCount(int pointId, uint8_t node, uint32_t total) {
    m_storage.post([=, this] { count(pointId, node, total, false); });
}

void HistorySync::onRecord(uint8_t node, uint32_t number, uint32_t stamp, float t, float h) {
    m_storage.post([=, this] { record(node, number, stamp, t, h); });
}

void HistorySync::onCleared(uint8_t node) {
    m_storage.post([=, this] {
        syncedCount = 0;
        recordCount = 0;
        if (!WriteNowSyncDataID(node, 0))
            m_notifier.postMessage(kResetFailed);
    });
}

void HistorySync::onGivenUp(uint32_t number) {
    m_storage.post([=, this] {
        // The awaited record never came: the next count reply or the operator restarts.
        if (m_active && number == syncedCount + 1) {
            m_active = false;
            syncing = 0;
        }
    });
}

void HistorySync::reset() {
    m_storage.post([this] {
        m_storage.cancelTimer();
        m_active = false;
        syncing = 0;
        syncedCount = 0;
        recordCount = 0;
    });
}

HistorySync::Start HistorySync::startManual(int pointId) {
    if (syncing == 1) {
        m_notifier.showMessage("正在同步数据！");
        return Start::Busy;
    }
    if (syncedCount >= recordCount) {
        m_notifier.showMessage("所有数据已经同步完成！");
        return Start::AllDone;
    }
    // Set before the work is handed over, so a second press is refused at once.
    syncing = 1;
    m_storage.post([=, this] {
        if (m_active)
            return;
        if (syncedCount >= recordCount) {
            syncing = 0;
            return;
        }
        m_active = true;
        m_link.ReadRecord(static_cast<uint8_t>(pointId), syncedCount + 1);
    });
    return Start::Started;
}

void HistorySync::count(int pointId, uint8_t node, uint32_t total, bool resume) {
    recordCount = total;
    // A position that cannot be read is not 0: starting over would store every record
    // of the node a second time.
    const auto position = ReadNowSyncDataID(pointId);
    if (!position) {
        fail(kInsertFailed, pointId, node);
        return;
    }
    syncedCount = *position;
    // Rows a stop or an unwritable backup left out of it go there first.
    backupState(CatchUpBackup(pointId));
    if (total == 0 && *position != 0) {
        // The node's log was emptied although records had been collected from it.
        syncedCount = 0;
        if (!WriteNowSyncDataID(node, 0))
            m_notifier.postMessage(kResetFailed);
        m_active = false;
        syncing = 0;
    } else if (*position < total && (m_settings.AutoSyncHistory != 0 || resume)) {
        m_active = true;
        syncing = 1;
        m_link.ReadRecord(static_cast<uint8_t>(pointId), *position + 1);
    } else {
        m_active = false;
        syncing = 0;
        recovered();
    }
}

void HistorySync::record(uint8_t node, uint32_t n, uint32_t stamp, float t, float h) {
    // Only the record asked for: a late answer to a re-sent request would otherwise be
    // stored twice and start a second chain of requests.
    if (!m_active || n != syncedCount + 1)
        return;
    // The next record is asked for before this one is committed, so the commit's wait
    // for the disk overlaps the next request on the line. Nothing is skipped by it: should
    // this commit fail, the position stays before n and the early answer is dropped above.
    if (n < recordCount)
        m_link.ReadRecord(node, n + 1);
    syncedCount = n;
    bool stored = false;
    const std::time_t when = stamp == kNoTimeStamp ? 0 : nodeTimeToTimeT(stamp);
    if (stamp != kNoTimeStamp && storable(when, m_clock.wallNow(), t, h)) {
        const SaveRecordResult r = SaveSyncedRecordMain(node, when, t, h, n);
        if (r != SaveRecordResult::Saved) {
            // Stop at the last stored record rather than move past one not stored.
            syncedCount = n - 1;
            fail(r == SaveRecordResult::PositionFailed ? kPositionFailed : kInsertFailed, node,
                 node);
            return;
        }
        stored = true;
        recovered();
    }
    if (m_progress)
        m_progress(n, recordCount);
    // The log is emptied only once its last record is committed.
    if (n >= recordCount)
        finish(node);
    if (stored)
        backupState(BackupSyncedRecord(node, when, t, h));
}

void HistorySync::finish(uint8_t node) {
    if (m_settings.ClearAfterSync != 0)
        m_link.ClearRecords(node);
    m_active = false;
    syncing = 0;
    syncedCount = 0;
    recordCount = 0;
    recovered();
}

// A locked or full database usually passes: try again from the last stored record every
// few seconds, telling the operator once, until it works or another node is identified.
void HistorySync::fail(const char* text, int pointId, uint8_t node) {
    if (!m_failing) {
        m_failing = true;
        m_notifier.raiseCondition(Condition::StorageFailing, text);
    }
    m_active = true;
    syncing = 1;
    const uint32_t total = recordCount;
    m_storage.schedule(m_clock.after(kRetryPeriod),
                       [=, this] { count(pointId, node, total, true); });
}

void HistorySync::recovered() {
    if (!m_failing)
        return;
    m_failing = false;
    m_notifier.clearCondition(Condition::StorageFailing, kStorageBack);
}

void HistorySync::backupState(bool written) {
    if (written == !m_backupDown)
        return;
    m_backupDown = !written;
    if (m_backupDown)
        m_notifier.raiseCondition(Condition::BackupUnwritable, backupDownText());
    else
        m_notifier.clearCondition(Condition::BackupUnwritable, kBackupBack);
}

}  // namespace vth
