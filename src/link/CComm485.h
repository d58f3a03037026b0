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

#include "common/Notifier.h"
#include "common/Relaxed.h"
#include "common/SysSettings.h"
#include "link/FrameAssembler.h"
#include "link/Instruct.h"
#include "link/PointTable.h"
#include "link/SerialPort.h"

namespace vth {

// The one link to the node bus: four send queues by priority, one receive queue, and
// four threads — reader (cuts frames), dispatcher (runs reply handlers one at a time),
// writer (one request outstanding, 400 ms answer wait, re-sends) and poller.
class CComm485 {
public:
    static constexpr auto kAnswerWait = std::chrono::milliseconds(400);
    // How long the rest of a partly received frame may take before it is dropped.
    static constexpr auto kFrameGap = std::chrono::milliseconds(50);
    static constexpr auto kReopenPeriod = std::chrono::seconds(1);

    CComm485(SysSettings& settings, PointTable& points, Notifier& notifier,
             std::unique_ptr<SerialPort> port = nullptr);
    ~CComm485();
    CComm485(const CComm485&) = delete;
    CComm485& operator=(const CComm485&) = delete;

    // Runs on the dispatcher thread for every accepted frame. Set before Open.
    void setFrameHandler(std::function<void(const RxInstruct&)> handler);
    // Observes every frame written (tests, the benchmark and the headless trace).
    void setWriteObserver(std::function<void(const Instruct&)> observer);
    // Called on the writer thread when a request is given up after its re-sends.
    void setGiveUpHandler(std::function<void(const Instruct&)> handler);

    // Opens the port and starts the threads; a port that cannot be opened leaves the link
    // inert with its queued requests kept.
    void Open(const std::string& portName);
    // Stops and joins the four threads, then closes the port.
    void Close();
    bool isRunning() const { return m_running; }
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
    // Every queued request in the order the writer would send them.
    std::vector<Instruct> queuedRequests() const;

    // Request builders; none waits for the answer.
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
    void SetTempLimits(uint8_t nodeId, float upper, float lower);
    void SetRHLimits(uint8_t nodeId, float upper, float lower);
    void SetDValues(uint8_t nodeId, float tempOffset, float rhOffset);
    void SetNormalInterval(uint8_t nodeId, uint32_t seconds);
    void SetAlarmInterval(uint8_t nodeId, uint32_t seconds);
    void SetNodeTime(uint8_t nodeId, const std::tm& localTime);
    void SyncNodeTime(uint8_t nodeId);
    void ClearRecords(uint8_t nodeId);

    const CommandState& commandState(uint8_t code) const { return m_cmdState[code]; }

    // History collection state, shared with the reply handlers.
    Relaxed<int32_t> m_syncing{0};
    Relaxed<uint32_t> m_recordCount{0};
    Relaxed<uint32_t> m_syncedCount{0};

private:
    struct Queued {
        Instruct ins;
        uint64_t seq;
    };

    void queueRequest(uint8_t code, uint8_t nodeId, std::span<const uint8_t> data = {});
    void OnSendFailed(const Instruct& ins);
    bool realtimeWaiting() const;
    void signalReply();

    void readerLoop();
    void dispatcherLoop();
    void writerLoop();
    void pollerLoop();
    void deliver(std::vector<RxInstruct>&& frames);
    void portLost();
    bool waitStop(std::chrono::milliseconds d);

    SysSettings& m_settings;
    PointTable& m_points;
    Notifier& m_notifier;
    std::unique_ptr<SerialPort> m_port;
    std::function<void(const RxInstruct&)> m_onFrame;
    std::function<void(const Instruct&)> m_onWrite;
    std::function<void(const Instruct&)> m_onGiveUp;
    std::string m_portName;

    std::array<std::deque<Queued>, 4> m_txQueue;
    std::array<CommandState, 256> m_cmdState;
    mutable std::mutex m_txLock;
    std::condition_variable m_evTxReady;
    uint64_t m_nextSeq = 0;
    int m_holds = 0;  // guarded by m_txLock

    std::mutex m_replyLock;
    std::condition_variable m_evReply;
    bool m_replyPending = false;  // auto-reset: one accepted frame ends one wait

    std::deque<RxInstruct> m_rxQueue;
    std::mutex m_rxLock;
    std::condition_variable m_evRxReady;

    std::mutex m_stopLock;
    std::condition_variable m_stopCv;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reopenNow{false};
    std::atomic<bool> m_running{false};

    FrameAssembler m_assembler;  // reader thread only
    std::thread m_reader, m_dispatcher, m_writer, m_poller;
};

}  // namespace vth
