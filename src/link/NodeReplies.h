#pragma once

#include <cstdint>
#include <functional>

#include "common/Clock.h"
#include "common/Notifier.h"
#include "common/SysSettings.h"
#include "link/CComm485.h"
#include "link/HistorySync.h"
#include "link/Instruct.h"
#include "link/PointTable.h"
#include "link/StorageWorker.h"

namespace vth {

// The reply side of the link. Everything here runs on the link's dispatcher thread, the
// only writer of a point's live fields; database work goes to the storage worker. A reply
// shorter than the fields its handler reads is ignored.
class NodeReplies {
public:
    using SyncStart = HistorySync::Start;

    NodeReplies(CComm485& link, PointTable& points, SysSettings& settings, Notifier& notifier,
                Clock& clock = SystemClock());
    // Closes the link first: its dispatcher must not call into a reply side that is gone.
    ~NodeReplies();
    NodeReplies(const NodeReplies&) = delete;
    NodeReplies& operator=(const NodeReplies&) = delete;

    // Installs the handlers on the link.
    void attach();
    void OnFrame(const RxInstruct& rx);
    // A request left unanswered; `givenUp` after its last re-send.
    void OnUnanswered(const Instruct& ins, bool givenUp);
    // The port was lost (false) or is back (true).
    void OnPortState(bool open);

    // The operator's start of a history collection; shows "正在同步数据！" or
    // "所有数据已经同步完成！" when there is nothing to start.
    SyncStart StartHistorySync();
    void setSyncProgress(std::function<void(uint32_t done, uint32_t total)> progress);
    // Told after the served node's record changed on the dispatcher: `reading` for an
    // answered real-time read, otherwise a change of its link state (unanswered read,
    // port lost, identification). Set before the link opens.
    void setLiveObserver(std::function<void(int pointIndex, bool reading)> observer);
    HistorySync& history() { return m_history; }
    // Returns once the database work handed over so far is done (tests, shutdown).
    void flushStorage() { m_storage.flush(); }
    StorageWorker& storage() { return m_storage; }
    // Finishes the database work queued and ends the storage worker.
    void stop();

private:
    void onIdentify(const RxInstruct& rx);
    void onRealtime(const RxInstruct& rx);
    void onSettingsRead(const RxInstruct& rx);
    void onIntervalRead(const RxInstruct& rx);
    void onWriteResult(const RxInstruct& rx);
    void observe(int pointIndex, bool reading);

    CComm485& m_link;
    PointTable& m_points;
    SysSettings& m_settings;
    Notifier& m_notifier;
    std::function<void(int, bool)> m_liveObserver;
    StorageWorker m_storage;
    HistorySync m_history;
    int m_cmd51Resends = 0;  // dispatcher only; since the last identification
};

}  // namespace vth
