#pragma once

#include <cstdint>
#include <functional>

#include "common/Notifier.h"
#include "common/SysSettings.h"
#include "link/CComm485.h"
#include "link/Instruct.h"
#include "link/PointTable.h"

namespace vth {

// The reply handlers: OnFrame looks at the reply code and calls its handler, on the
// link's dispatcher thread. A reply shorter than the fields its handler reads is ignored.
class NodeReplies {
public:
    enum class SyncStart { Started, Busy, AllDone };

    NodeReplies(CComm485& link, PointTable& points, SysSettings& settings, Notifier& notifier);

    // Installs OnFrame as the link's frame handler and the give-up handler.
    void attach();
    void OnFrame(const RxInstruct& rx);
    // A request given up after its re-sends.
    void OnGiveUp(const Instruct& ins);

    // The operator's start of a history collection; shows "正在同步数据！" or
    // "所有数据已经同步完成！" when there is nothing to start.
    SyncStart StartHistorySync();
    // Records done of total after every collected or skipped record (dispatcher thread).
    void setSyncProgress(std::function<void(uint32_t done, uint32_t total)> progress);

private:
    void onIdentify(const RxInstruct& rx);
    void onRealtime(const RxInstruct& rx);
    void onSettingsRead(const RxInstruct& rx);
    void onIntervalRead(const RxInstruct& rx);
    void onWriteResult(const RxInstruct& rx);
    void onRecordCount(const RxInstruct& rx);
    void onRecord(const RxInstruct& rx);
    void onRecordsCleared(const RxInstruct& rx);
    void stopSync(uint32_t lastDone);

    CComm485& m_link;
    PointTable& m_points;
    SysSettings& m_settings;
    Notifier& m_notifier;
    std::function<void(uint32_t, uint32_t)> m_progress;
};

}  // namespace vth
