// NodeReplies: the node's settings as it reports them, and the results of settings writes.
#include "db/NodeStore.h"
#include "link/NodeFrame.h"
#include "link/NodeReplies.h"
#include "link/ReplyFields.h"

namespace vth {

void NodeReplies::onSettingsRead(const RxInstruct& rx) {
    if (!carries(rx, 9))
        return;
    const uint8_t code = rx.frame[5];
    const float a = tenthsAt(rx, 6);
    const float b = tenthsAt(rx, 8);
    // The current node's record, not the one byte 3 names.
    const int index = m_points.CurPointIndex;
    MonitorPoint& p = m_points[static_cast<std::size_t>(index)];
    if (code == cmd::reply(cmd::kReadTempLimits)) {
        p.TempWarnUp = a;
        p.TempWarnLow = b;
    } else if (code == cmd::reply(cmd::kReadRHLimits)) {
        p.RHWarnUp = a;
        p.RHWarnLow = b;
    } else {
        p.TempDValue = a;
        p.RHDValue = b;
    }
    // A database that cannot take it keeps the old values; the record holds the node's.
    m_storage.post([=] { StoreNodeSettings(code, index + 1, a, b); });
}

void NodeReplies::onIntervalRead(const RxInstruct& rx) {
    if (!carries(rx, 9))
        return;
    const uint32_t s = be32(rx.frame, 6);
    SysSettings::Hms& target = rx.frame[5] == cmd::reply(cmd::kReadNormalInterval)
                                   ? m_settings.NormalInterval
                                   : m_settings.AlarmInterval;
    target.hours = static_cast<uint8_t>(s / 3600);  // hours above 255 wrap
    target.minutes = static_cast<uint8_t>((s % 3600) / 60);
    target.seconds = static_cast<uint8_t>(s % 60);
}

void NodeReplies::onWriteResult(const RxInstruct& rx) {
    if (!carries(rx, 6))
        return;
    const uint8_t code = rx.frame[5];
    const bool ok = rx.frame[6] == 1;
    const uint8_t node = rx.frame[3];
    const char* failure = nullptr;
    switch (code) {
        case cmd::reply(cmd::kSetNodeId):
            if (ok) {
                // Everything queued was addressed to the old ID, a collection included.
                m_link.ClearSendQueues();
                m_history.reset();
                m_link.RequestNodeId();
            }
            failure = "设置节点ID失败，请重新设置！";
            break;
        case cmd::reply(cmd::kWriteCmd51):
            // A node that keeps refusing must not take the bus from every poll: repeat
            // at most the re-send limit, counted from the last identification.
            if (!ok && m_cmd51Resends < m_settings.SendRetryLimit) {
                ++m_cmd51Resends;
                m_link.WriteCmd51(static_cast<uint8_t>(m_points.CurPointIndex + 1), 0);
            }
            return;
        case cmd::reply(cmd::kSetTempLimits):
            if (ok)
                m_link.ReadTempLimits(node);
            failure = "设置节点温度报警上下限失败，请重新设置！";
            break;
        case cmd::reply(cmd::kSetRHLimits):
            if (ok)
                m_link.ReadRHLimits(node);
            failure = "设置节点湿度报警上下限失败，请重新设置！";
            break;
        case cmd::reply(cmd::kSetDValues):
            if (ok)
                m_link.ReadDValues(node);
            failure = "设置节点温湿度补差值失败，请重新设置！";
            break;
        case cmd::reply(cmd::kSetNormalInterval):
            if (ok)
                m_link.ReadNormalInterval(node);
            failure = "设置正常态存储时间间隔失败，请重新设置！";
            break;
        case cmd::reply(cmd::kSetAlarmInterval):
            if (ok)
                m_link.ReadAlarmInterval(node);
            failure = "设置报警态存储时间间隔失败，请重新设置！";
            break;
        case cmd::reply(cmd::kSetNodeTime):
            failure = "同步节点时间失败，请检测系统时间是否正确！";
            break;
        default:
            return;
    }
    // Posted: the dispatcher goes on with the next reply while the message is open.
    if (!ok)
        m_notifier.postMessage(failure);
}

}  // namespace vth
