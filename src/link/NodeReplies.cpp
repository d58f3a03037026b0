#include "link/NodeReplies.h"

#include "db/NodeStore.h"
#include "link/NodeFrame.h"
#include "link/PointUpdates.h"
#include "link/ReplyFields.h"

namespace vth {

NodeReplies::NodeReplies(CComm485& link, PointTable& points, SysSettings& settings,
                         Notifier& notifier, Clock& clock)
    : m_link(link),
      m_points(points),
      m_settings(settings),
      m_notifier(notifier),
      m_storage(clock),
      m_history(link, settings, notifier, m_storage, clock) {}

NodeReplies::~NodeReplies() {
    m_link.Close();
    stop();
}

void NodeReplies::stop() { m_storage.stop(); }

void NodeReplies::attach() {
    m_link.setFrameHandler([this](const RxInstruct& rx) { OnFrame(rx); });
    m_link.setUnansweredHandler(
        [this](const Instruct& ins, bool givenUp) { OnUnanswered(ins, givenUp); });
    m_link.setPortHandler([this](bool open) { OnPortState(open); });
}

void NodeReplies::setSyncProgress(std::function<void(uint32_t, uint32_t)> progress) {
    m_history.setProgress(std::move(progress));
}

void NodeReplies::setLiveObserver(std::function<void(int, bool)> observer) {
    m_liveObserver = std::move(observer);
}

void NodeReplies::observe(int index, bool reading) {
    if (m_liveObserver)
        m_liveObserver(index, reading);
}

NodeReplies::SyncStart NodeReplies::StartHistorySync() {
    return m_history.startManual(m_points.CurPointIndex + 1);
}

void NodeReplies::OnFrame(const RxInstruct& rx) {
    if (rx.len < 8)
        return;
    switch (rx.frame[5]) {
        case cmd::reply(cmd::kIdentify): onIdentify(rx); break;
        case cmd::reply(cmd::kReadRealtime): onRealtime(rx); break;
        case cmd::reply(cmd::kReadTempLimits):
        case cmd::reply(cmd::kReadRHLimits):
        case cmd::reply(cmd::kReadDValues): onSettingsRead(rx); break;
        case cmd::reply(cmd::kReadNormalInterval):
        case cmd::reply(cmd::kReadAlarmInterval): onIntervalRead(rx); break;
        case cmd::reply(cmd::kSetNodeId):
        case cmd::reply(cmd::kWriteCmd51):
        case cmd::reply(cmd::kSetTempLimits):
        case cmd::reply(cmd::kSetRHLimits):
        case cmd::reply(cmd::kSetDValues):
        case cmd::reply(cmd::kSetNormalInterval):
        case cmd::reply(cmd::kSetAlarmInterval):
        case cmd::reply(cmd::kSetNodeTime): onWriteResult(rx); break;
        case cmd::reply(cmd::kReadRecordCount):
            if (carries(rx, 9))
                m_history.onCount(m_points.CurPointIndex + 1, rx.frame[3], be32(rx.frame, 6));
            break;
        case cmd::reply(cmd::kReadRecord):
            if (carries(rx, 17))
                m_history.onRecord(rx.frame[3], be32(rx.frame, 6), be32(rx.frame, 10),
                                   tenthsAt(rx, 14), tenthsAt(rx, 16));
            break;
        case cmd::reply(cmd::kClearRecords): m_history.onCleared(rx.frame[3]); break;
        default: break;  // 0x97 is read and discarded; unknown codes are ignored
    }
}

void NodeReplies::OnUnanswered(const Instruct& ins, bool givenUp) {
    if (ins.cmd == cmd::kReadRealtime && ins.nodeId >= 1 && ins.nodeId <= kMaxPoints) {
        const int index = ins.nodeId - 1;
        applyUnansweredRead(m_points[static_cast<std::size_t>(index)], m_settings.CommFailLimit);
        m_notifier.pointChanged(index);
        observe(index, false);
    }
    if (givenUp && ins.cmd == cmd::kReadRecord)
        m_history.onGivenUp(be32(ins.frame, 6));
}

void NodeReplies::OnPortState(bool open) {
    if (open)
        return;  // the identification that follows brings the values back
    // Without a port nothing on screen is live any more.
    const int index = m_points.CurPointIndex;
    applyPortLost(m_points[static_cast<std::size_t>(index)]);
    m_notifier.pointChanged(index);
    observe(index, false);
}

void NodeReplies::onIdentify(const RxInstruct& rx) {
    const uint8_t n = rx.frame[3];
    if (n == 0)  // ID 0 has no record
        return;
    const int index = n - 1;
    m_points.CurPointIndex = static_cast<uint8_t>(index);
    MonitorPoint& p = m_points[static_cast<std::size_t>(index)];
    p.Id = n;
    p.TileWnd = 0;
    m_notifier.tileBound(0, index);
    m_notifier.pointChanged(index);
    m_history.reset();
    m_cmd51Resends = 0;
    observe(index, false);

    // The clock setting goes out before the settings reads even if the writer is idle.
    const CComm485::SendHold hold(m_link);
    m_link.ReadTempLimits(n);
    m_link.ReadRHLimits(n);
    m_link.ReadDValues(n);
    m_link.ReadNormalInterval(n);
    m_link.ReadAlarmInterval(n);
    m_link.ReadCmd17(n);
    m_link.WriteCmd51(n, 0);
    m_link.ReadRecordCount(n);
    if (m_settings.AutoSyncNodeTime != 0)
        m_link.SyncNodeTime(n);
    m_link.ReadRealtime(n);
}

void NodeReplies::onRealtime(const RxInstruct& rx) {
    if (!carries(rx, 9))
        return;
    const int index = m_points.CurPointIndex;
    applyRealtimeReply(m_points[static_cast<std::size_t>(index)], tenthsAt(rx, 6), tenthsAt(rx, 8));
    m_notifier.pointChanged(index);
    observe(index, true);
}

}  // namespace vth
