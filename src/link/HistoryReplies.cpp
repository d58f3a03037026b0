// NodeReplies: collection of the history stored in the node.
#include <ctime>

#include "db/NodeStore.h"
#include "link/NodeFrame.h"
#include "link/NodeReplies.h"
#include "link/ReplyFields.h"

namespace vth {

namespace {
constexpr const char* kInsertFailed = "写入历史温湿度数据时错误！";
constexpr const char* kPositionFailed = "更新节点同步历史数据条数错误！";
constexpr const char* kResetFailed = "节点同步历史数据条数置零错误！";
constexpr std::time_t kMaxAhead = 30 * 24 * 3600;

bool storable(std::time_t when, float t, float h) {
    return t >= -40.0f && t <= 125.0f && h >= 0.0f && h <= 100.0f &&
           when <= std::time(nullptr) + kMaxAhead;
}
}  // namespace

NodeReplies::SyncStart NodeReplies::StartHistorySync() {
    if (m_link.m_syncing == 1) {
        m_notifier.showMessage("正在同步数据！");
        return SyncStart::Busy;
    }
    if (m_link.m_syncedCount >= m_link.m_recordCount) {
        m_notifier.showMessage("所有数据已经同步完成！");
        return SyncStart::AllDone;
    }
    // Set before queueing: the reply may come before this function returns.
    m_link.m_syncing = 1;
    m_link.ReadRecord(static_cast<uint8_t>(m_points.CurPointIndex + 1), m_link.m_syncedCount + 1);
    return SyncStart::Started;
}

void NodeReplies::onRecordCount(const RxInstruct& rx) {
    if (!carries(rx, 9))
        return;
    m_link.m_recordCount = be32(rx.frame, 6);
    const int pointId = m_points.CurPointIndex + 1;
    if (const auto position = ReadNowSyncDataID(pointId))
        m_link.m_syncedCount = *position;
    const uint32_t count = m_link.m_recordCount;
    const uint32_t synced = m_link.m_syncedCount;
    if (count == 0 && synced != 0) {
        // The node's log was emptied although records had been collected from it.
        m_link.m_syncedCount = 0;
        if (!WriteNowSyncDataID(rx.frame[3], 0))
            m_notifier.showMessage(kResetFailed);
    } else if (synced < count && m_settings.AutoSyncHistory != 0) {
        m_link.m_syncing = 1;
        m_link.ReadRecord(static_cast<uint8_t>(pointId), synced + 1);
    }
}

void NodeReplies::onRecord(const RxInstruct& rx) {
    if (!carries(rx, 17))
        return;
    const uint32_t n = be32(rx.frame, 6);
    // Only the record asked for: a late answer to a re-sent request would otherwise be
    // stored twice and start a second chain of requests.
    if (m_link.m_syncing != 1 || n != m_link.m_syncedCount + 1)
        return;
    const uint32_t stamp = be32(rx.frame, 10);
    const uint8_t id = rx.frame[3];
    m_link.m_syncedCount = n;
    if (stamp != kNoTimeStamp) {
        const std::time_t when = nodeTimeToTimeT(stamp);
        const float t = tenthsAt(rx, 14);
        const float h = tenthsAt(rx, 16);
        if (storable(when, t, h)) {
            const SaveRecordResult r = SaveSyncedRecord(id, when, t, h, n);
            if (r != SaveRecordResult::Saved) {
                // Stop here rather than move past a record that is not stored; the
                // position in the database still names the last stored one.
                stopSync(n - 1);
                m_notifier.showMessage(r == SaveRecordResult::PositionFailed ? kPositionFailed
                                                                              : kInsertFailed);
                return;
            }
        }
    }
    if (m_progress)
        m_progress(n, m_link.m_recordCount);
    if (m_link.m_syncedCount < m_link.m_recordCount) {
        m_link.ReadRecord(id, m_link.m_syncedCount + 1);
        return;
    }
    if (m_settings.ClearAfterSync != 0)
        m_link.ClearRecords(id);
    m_link.m_syncing = 0;
    m_link.m_syncedCount = 0;
    m_link.m_recordCount = 0;
}

void NodeReplies::onRecordsCleared(const RxInstruct& rx) {
    m_link.m_syncedCount = 0;
    m_link.m_recordCount = 0;
    if (!WriteNowSyncDataID(rx.frame[3], 0))
        m_notifier.showMessage(kResetFailed);
}

void NodeReplies::stopSync(uint32_t lastDone) {
    m_link.m_syncedCount = lastDone;
    m_link.m_syncing = 0;
}

void NodeReplies::OnGiveUp(const Instruct& ins) {
    // The awaited record never came: let the next count reply or the operator restart.
    if (ins.cmd == cmd::kReadRecord && m_link.m_syncing == 1 &&
        be32(ins.frame, 6) == m_link.m_syncedCount + 1)
        stopSync(m_link.m_syncedCount);
}

}  // namespace vth
