#include "link/NodeReplies.h"

#include "link/NodeFrame.h"
#include "link/PointUpdates.h"

namespace vth {

namespace {
// True when the frame really carried bytes up to and including `last` before its check value.
bool carries(const RxInstruct& rx, std::size_t last) { return rx.len >= last + 1 + 2; }

float tenthsAt(const RxInstruct& rx, std::size_t at) {
    return fromTenths(static_cast<int16_t>(be16(rx.frame, at)));
}
}  // namespace

NodeReplies::NodeReplies(CComm485& link, PointTable& points, SysSettings& settings,
                         Notifier& notifier)
    : m_link(link), m_points(points), m_settings(settings), m_notifier(notifier) {}

void NodeReplies::attach() {
    m_link.setFrameHandler([this](const RxInstruct& rx) { OnFrame(rx); });
}

void NodeReplies::OnFrame(const RxInstruct& rx) {
    if (rx.len < 8)
        return;
    switch (rx.frame[5]) {
        case cmd::reply(cmd::kIdentify): onIdentify(rx); break;
        case cmd::reply(cmd::kReadRealtime): onRealtime(rx); break;
        default: break;  // unknown reply codes are ignored
    }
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
}

}  // namespace vth
