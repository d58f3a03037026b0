#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/Clock.h"
#include "common/Notifier.h"
#include "common/SysSettings.h"
#include "link/FrameAssembler.h"
#include "link/Instruct.h"
#include "link/PointTable.h"
#include "link/SerialPort.h"

namespace vth {

// The one link to the node bus: four send queues by priority, one receive queue, and
// four threads — reader (cuts frames), dispatcher (runs the handlers one at a time),
// writer (one request outstanding, 400 ms answer wait, re-sends) and poller.
//
// Only the dispatcher reports to the reply side: frames, requests left unanswered and
// changes of the port all reach it through the receive queue, in the order they
// happened, so the point records have one writer.
class CComm485 {
public:
    static constexpr auto kAnswerWait = std::chrono::milliseconds(400);
    // How long the rest of a partly received frame may take before it is dropped.
    static constexpr auto kFrameGap = std::chrono::milliseconds(50);
    static constexpr auto kReopenPeriod = std::chrono::seconds(1);
    static constexpr const char* kOpenFailed = "打开通信COM失败!";
    static constexpr const char* kPortLost = "通信端口连接中断，正在等待重新连接！";
    static constexpr const char* kPortBack = "通信端口已恢复连接";

    CComm485(SysSettings& settings, PointTable& points, Notifier& notifier,
             std::unique_ptr<SerialPort> port = nullptr, Clock& clock = SystemClock());
    ~CComm485();
    CComm485(const CComm485&) = delete;
    CComm485& operator=(const CComm485&) = delete;

    // The handlers run on the dispatcher thread. Set them before Open.
    void setFrameHandler(std::function<void(const RxInstruct&)> handler);
    // A request got no answer in time; `givenUp` when it will not be sent again.
    void setUnansweredHandler(std::function<void(const Instruct&, bool givenUp)> handler);
    // The port was lost (false) or opened again after a loss or a failed start (true).
    void setPortHandler(std::function<void(bool open)> handler);
    // Observes every frame written (tests, the benchmark and the headless trace).
    void setWriteObserver(std::function<void(const Instruct&)> observer);

    // Starts the threads and opens the port. A port that cannot be opened is reported
    // once, naming it, and is opened as soon as it appears; queued requests wait for it.
    void Open(const std::string& portName);
    // Stops and joins the four threads, then closes the port.
    void Close();
    bool isRunning() const { return m_running; }
    bool portOpen() const { return m_portOpen; }
    // A serial device came or went: retry a lost port now and identify the node again.
    void OnDeviceChange();

    void PushInstruct(const Instruct& ins);
    // While a hold lives the writer picks no new request, so requests queued together are
    // served by their priorities rather than by who was first.
    class SendHold {
    public:
        explicit SendHold(CComm485& link);
        ~SendHold();
        SendHold(const SendHold&) = delete;
        SendHold& operator=(const SendHold&) = delete;

    private:
        CComm485& m_link;
    };
    // Empties all four send queues (a node ID change makes every queued request stale).
    void ClearSendQueues();
    std::size_t queuedCount() const;
    // True while a written request waits for its answer (or for the wait to run out).
    bool awaitingReply() const;
    // Every queued request in the order the writer would send them.
    std::vector<Instruct> queuedRequests() const;

    // Request builders; none waits for the answer. Limits and offsets that the frame
    // cannot carry are refused (false) and nothing is queued.
    void RequestNodeId();
    void ReadRealtime(uint8_t nodeId);
    void ReadTempLimits(uint8_t nodeId);
    void ReadRHLimits(uint8_t nodeId);
    void ReadDValues(uint8_t nodeId);
    void ReadNormalInterval(uint8_t nodeId);
    void ReadAlarmInterval(uint8_t nodeId);
    void ReadCmd17(uint8_t nodeId);
    void ReadRecordCount(uint8_t nodeId);
    void ReadRecord(uint8_t nodeId, uint32_t recordNumber);
    void SetNodeId(uint8_t nodeId, uint8_t newId);
    void WriteCmd51(uint8_t nodeId, uint8_t value);
    bool SetTempLimits(uint8_t nodeId, float upper, float lower);
    bool SetRHLimits(uint8_t nodeId, float upper, float lower);
    bool SetDValues(uint8_t nodeId, float tempOffset, float rhOffset);
    void SetNormalInterval(uint8_t nodeId, uint32_t seconds);
    void SetAlarmInterval(uint8_t nodeId, uint32_t seconds);
    void SetNodeTime(uint8_t nodeId, const std::tm& localTime);
    void SyncNodeTime(uint8_t nodeId);
    void ClearRecords(uint8_t nodeId);

    Clock& clock() { return m_clock; }

private:
    struct Queued {
        Instruct ins;
        uint64_t seq;
    };
    // What the dispatcher is handed, in arrival order.
    struct Event {
        enum class Kind { Frame, Unanswered, GivenUp, PortLost, PortBack } kind;
        RxInstruct rx;
        Instruct ins;
    };
    // The reply the writer waits for: code and node of the request written.
    struct Awaited {
        bool active = false;
        uint8_t code = 0;
        uint8_t node = 0;     // 0: any node (identification)
        uint8_t altNode = 0;  // a node ID change may be answered under the new ID
    };

    void queueRequest(uint8_t code, uint8_t nodeId, std::span<const uint8_t> data = {});
    void unanswered(Instruct ins);
    bool realtimeWaiting() const;
    static Awaited awaitedFor(const Instruct& ins);

    void readerLoop();
    void dispatcherLoop();
    void writerLoop();
    void pollerLoop();
    void post(Event&& e);
    void accept(std::vector<RxInstruct>&& frames);
    bool tryOpen();
    void portLost();
    bool waitStop(Clock::TimePoint until);

    SysSettings& m_settings;
    PointTable& m_points;
    Notifier& m_notifier;
    std::unique_ptr<SerialPort> m_port;
    Clock& m_clock;
    std::function<void(const RxInstruct&)> m_onFrame;
    std::function<void(const Instruct&, bool)> m_onUnanswered;
    std::function<void(bool)> m_onPort;
    std::function<void(const Instruct&)> m_onWrite;
    std::string m_portName;

    std::array<std::deque<Queued>, 4> m_txQueue;
    mutable std::mutex m_txLock;
    std::condition_variable m_evTxReady;
    uint64_t m_nextSeq = 0;
    int m_holds = 0;  // guarded by m_txLock

    mutable std::mutex m_replyLock;
    std::condition_variable m_evReply;
    Awaited m_awaited;            // guarded by m_replyLock
    bool m_replyPending = false;  // guarded by m_replyLock; cleared before each write

    std::deque<Event> m_rxQueue;
    std::mutex m_rxLock;
    std::condition_variable m_evRxReady;

    std::mutex m_stopLock;
    std::condition_variable m_stopCv;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reopenNow{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_portOpen{false};
    bool m_lossShown = false;  // reader thread only (and Open, before it starts)

    FrameAssembler m_assembler;  // reader thread only
    std::thread m_reader, m_dispatcher, m_writer, m_poller;
};

}  // namespace vth
