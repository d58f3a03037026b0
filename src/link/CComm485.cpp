#include "link/CComm485.h"

#include <ctime>

#include "link/NodeFrame.h"
#include "link/PointUpdates.h"
#include "link/PosixSerialPort.h"

namespace vth {

namespace {
constexpr const char* kOpenFailed = "打开通信COM失败!";
constexpr const char* kPortLost = "通信端口连接中断，正在等待重新连接！";
constexpr auto kMinPollPeriod = std::chrono::milliseconds(10);
}  // namespace

CComm485::CComm485(SysSettings& settings, PointTable& points, Notifier& notifier,
                   std::unique_ptr<SerialPort> port)
    : m_settings(settings),
      m_points(points),
      m_notifier(notifier),
      m_port(port ? std::move(port) : std::make_unique<PosixSerialPort>()) {}

CComm485::~CComm485() { Close(); }

void CComm485::setFrameHandler(std::function<void(const RxInstruct&)> handler) {
    m_onFrame = std::move(handler);
}

void CComm485::setWriteObserver(std::function<void(const Instruct&)> observer) {
    m_onWrite = std::move(observer);
}

void CComm485::setGiveUpHandler(std::function<void(const Instruct&)> handler) {
    m_onGiveUp = std::move(handler);
}

void CComm485::Open(const std::string& portName) {
    if (m_running)
        return;
    m_portName = portName;
    if (!m_port->open(portName)) {
        m_notifier.showMessage(kOpenFailed);
        return;
    }
    m_stop = false;
    m_running = true;
    m_reader = std::thread(&CComm485::readerLoop, this);
    m_dispatcher = std::thread(&CComm485::dispatcherLoop, this);
    m_writer = std::thread(&CComm485::writerLoop, this);
    m_poller = std::thread(&CComm485::pollerLoop, this);
}

void CComm485::Close() {
    if (!m_running)
        return;
    {
        std::lock_guard a(m_stopLock);
        m_stop = true;
    }
    m_stopCv.notify_all();
    { std::lock_guard l(m_txLock); }
    m_evTxReady.notify_all();
    { std::lock_guard l(m_rxLock); }
    m_evRxReady.notify_all();
    { std::lock_guard l(m_replyLock); }
    m_evReply.notify_all();
    m_port->wake();
    for (auto* t : {&m_reader, &m_dispatcher, &m_writer, &m_poller})
        if (t->joinable())
            t->join();
    m_port->close();
    m_running = false;
}

void CComm485::OnDeviceChange() {
    m_reopenNow = true;
    m_stopCv.notify_all();
    m_port->wake();
    RequestNodeId();
}

void CComm485::PushInstruct(const Instruct& ins) {
    const int q = (ins.priority == 0 || ins.priority == 1 || ins.priority == 3) ? ins.priority : 2;
    {
        std::lock_guard lock(m_txLock);
        m_txQueue[static_cast<std::size_t>(q)].push_back({ins, m_nextSeq++});
    }
    m_evTxReady.notify_one();
}

CComm485::SendHold::SendHold(CComm485& link) : m_link(link) {
    std::lock_guard lock(m_link.m_txLock);
    ++m_link.m_holds;
}

CComm485::SendHold::~SendHold() {
    {
        std::lock_guard lock(m_link.m_txLock);
        --m_link.m_holds;
    }
    m_link.m_evTxReady.notify_one();
}

void CComm485::ClearSendQueues() {
    std::lock_guard lock(m_txLock);
    for (auto& q : m_txQueue)
        q.clear();
}

std::size_t CComm485::queuedCount() const {
    std::lock_guard lock(m_txLock);
    std::size_t n = 0;
    for (const auto& q : m_txQueue)
        n += q.size();
    return n;
}

std::vector<Instruct> CComm485::queuedRequests() const {
    std::lock_guard lock(m_txLock);
    std::vector<Instruct> out;
    for (const auto& q : m_txQueue)
        for (const auto& e : q)
            out.push_back(e.ins);
    return out;
}

bool CComm485::realtimeWaiting() const {
    std::lock_guard lock(m_txLock);
    for (const auto& e : m_txQueue[2])
        if (e.ins.cmd == cmd::kReadRealtime)
            return true;
    return false;
}

void CComm485::queueRequest(uint8_t code, uint8_t nodeId, std::span<const uint8_t> data) {
    Instruct ins = buildRequest(code, nodeId, m_settings.HostCode, data);
    CommandState& st = m_cmdState[code];
    ins.pState = &st;
    st.done = 0;
    st.retries = 0;
    PushInstruct(ins);
}

void CComm485::RequestNodeId() { queueRequest(cmd::kIdentify, 0); }
void CComm485::ReadRealtime(uint8_t id) { queueRequest(cmd::kReadRealtime, id); }
void CComm485::ReadTempLimits(uint8_t id) { queueRequest(cmd::kReadTempLimits, id); }
void CComm485::ReadRHLimits(uint8_t id) { queueRequest(cmd::kReadRHLimits, id); }
void CComm485::ReadDValues(uint8_t id) { queueRequest(cmd::kReadDValues, id); }
void CComm485::ReadNormalInterval(uint8_t id) { queueRequest(cmd::kReadNormalInterval, id); }
void CComm485::ReadAlarmInterval(uint8_t id) { queueRequest(cmd::kReadAlarmInterval, id); }
void CComm485::ReadCmd17(uint8_t id) { queueRequest(cmd::kReadCmd17, id); }
void CComm485::ReadRecordCount(uint8_t id) { queueRequest(cmd::kReadRecordCount, id); }
void CComm485::ClearRecords(uint8_t id) { queueRequest(cmd::kClearRecords, id); }

void CComm485::ReadRecord(uint8_t id, uint32_t recordNumber) {
    uint8_t d[4];
    putBe32(d, recordNumber);
    queueRequest(cmd::kReadRecord, id, d);
}

void CComm485::SetNodeId(uint8_t id, uint8_t newId) {
    const uint8_t d[2] = {0x00, newId};
    queueRequest(cmd::kSetNodeId, id, d);
}

void CComm485::WriteCmd51(uint8_t id, uint8_t value) {
    const uint8_t d[1] = {value};
    queueRequest(cmd::kWriteCmd51, id, d);
}

namespace {
std::array<uint8_t, 4> twoTenths(float a, float b) {
    std::array<uint8_t, 4> d{};
    putBe16(&d[0], static_cast<uint16_t>(toTenths(a)));
    putBe16(&d[2], static_cast<uint16_t>(toTenths(b)));
    return d;
}
std::array<uint8_t, 4> seconds32(uint32_t s) {
    std::array<uint8_t, 4> d{};
    putBe32(d.data(), s);
    return d;
}
}  // namespace

void CComm485::SetTempLimits(uint8_t id, float up, float low) {
    queueRequest(cmd::kSetTempLimits, id, twoTenths(up, low));
}
void CComm485::SetRHLimits(uint8_t id, float up, float low) {
    queueRequest(cmd::kSetRHLimits, id, twoTenths(up, low));
}
void CComm485::SetDValues(uint8_t id, float t, float h) {
    queueRequest(cmd::kSetDValues, id, twoTenths(t, h));
}
void CComm485::SetNormalInterval(uint8_t id, uint32_t s) {
    queueRequest(cmd::kSetNormalInterval, id, seconds32(s));
}
void CComm485::SetAlarmInterval(uint8_t id, uint32_t s) {
    queueRequest(cmd::kSetAlarmInterval, id, seconds32(s));
}
void CComm485::SetNodeTime(uint8_t id, const std::tm& t) {
    queueRequest(cmd::kSetNodeTime, id, encodeNodeTime(t));
}

void CComm485::SyncNodeTime(uint8_t id) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SetNodeTime(id, local);
}

void CComm485::OnSendFailed(const Instruct& ins) {
    if (ins.cmd == cmd::kReadRealtime && ins.nodeId >= 1 && ins.nodeId <= kMaxPoints) {
        const int index = ins.nodeId - 1;
        applyUnansweredRead(m_points[static_cast<std::size_t>(index)], m_settings.CommFailLimit);
        m_notifier.pointChanged(index);
    }
    CommandState& st = *ins.pState;
    const bool answeredMeanwhile = st.done != 0;
    if (static_cast<int32_t>(st.retries.load()) >= m_settings.SendRetryLimit.load() ||
        answeredMeanwhile) {
        st.done = 1;
        st.retries = 0;
        if (!answeredMeanwhile && m_onGiveUp)
            m_onGiveUp(ins);
        return;
    }
    PushInstruct(ins);
    st.done = 0;
    st.retries = static_cast<uint8_t>(st.retries + 1);
}

bool CComm485::waitStop(std::chrono::milliseconds d) {
    std::unique_lock lock(m_stopLock);
    return m_stopCv.wait_for(lock, d, [&] { return m_stop.load() || m_reopenNow.load(); }) &&
           m_stop;
}

void CComm485::signalReply() {
    {
        std::lock_guard lock(m_replyLock);
        m_replyPending = true;
    }
    m_evReply.notify_one();
}

void CComm485::deliver(std::vector<RxInstruct>&& frames) {
    for (auto& f : frames) {
        {
            std::lock_guard lock(m_rxLock);
            m_rxQueue.push_back(f);
        }
        m_evRxReady.notify_one();
        signalReply();
    }
}

void CComm485::portLost() {
    m_port->close();
    m_assembler.flushStale();
    m_notifier.postMessage(kPortLost);
}

void CComm485::readerLoop() {
    using Clock = std::chrono::steady_clock;
    std::array<uint8_t, 256> buf{};
    Clock::time_point lastByte{};
    while (!m_stop) {
        if (!m_port->isOpen()) {
            m_reopenNow = false;
            if (m_port->open(m_portName)) {
                RequestNodeId();
                continue;
            }
            if (waitStop(std::chrono::duration_cast<std::chrono::milliseconds>(kReopenPeriod)))
                break;
            continue;
        }
        int timeout = -1;
        if (m_assembler.hasPartial()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                lastByte + kFrameGap - Clock::now());
            timeout = static_cast<int>(std::max<long>(0, left.count()));
        }
        switch (m_port->waitReadable(timeout)) {
            case SerialPort::Wait::Woken:
                break;
            case SerialPort::Wait::Timeout:
                if (m_assembler.hasPartial() && Clock::now() >= lastByte + kFrameGap)
                    deliver(m_assembler.flushStale());
                break;
            case SerialPort::Wait::Readable: {
                const long n = m_port->read(buf.data(), buf.size());
                // Readable but nothing to read is a hang-up on a terminal device.
                if (n <= 0) {
                    portLost();
                } else {
                    lastByte = Clock::now();
                    deliver(m_assembler.feed({buf.data(), static_cast<std::size_t>(n)}));
                }
                break;
            }
            case SerialPort::Wait::Error:
                portLost();
                break;
        }
    }
}

void CComm485::dispatcherLoop() {
    for (;;) {
        RxInstruct rx;
        {
            std::unique_lock lock(m_rxLock);
            m_evRxReady.wait(lock, [&] { return m_stop || !m_rxQueue.empty(); });
            if (m_stop)
                return;
            rx = m_rxQueue.front();
            m_rxQueue.pop_front();
        }
        if (m_onFrame)
            m_onFrame(rx);
    }
}

void CComm485::writerLoop() {
    for (;;) {
        Queued item;
        std::size_t q = 0;
        {
            std::unique_lock lock(m_txLock);
            m_evTxReady.wait(lock, [&] {
                if (m_stop)
                    return true;
                if (m_holds > 0)
                    return false;
                for (const auto& queue : m_txQueue)
                    if (!queue.empty())
                        return true;
                return false;
            });
            if (m_stop)
                return;
            while (m_txQueue[q].empty())
                ++q;
            item = m_txQueue[q].front();
        }
        // Write errors are not reported: they show up as unanswered requests.
        m_port->write(item.ins.frame.data(), item.ins.len);
        if (m_onWrite)
            m_onWrite(item.ins);
        {
            std::lock_guard lock(m_txLock);
            auto& queue = m_txQueue[q];
            // The queue may have been emptied (node ID change) while we wrote.
            if (!queue.empty() && queue.front().seq == item.seq)
                queue.pop_front();
        }
        bool answered;
        {
            std::unique_lock lock(m_replyLock);
            answered = m_evReply.wait_for(lock, kAnswerWait,
                                          [&] { return m_replyPending || m_stop.load(); });
            if (m_stop)
                return;
            m_replyPending = false;
        }
        if (answered) {
            item.ins.pState->done = 1;
            item.ins.pState->retries = 0;
        } else {
            OnSendFailed(item.ins);
        }
    }
}

void CComm485::pollerLoop() {
    while (!m_stop) {
        const uint8_t index = m_points.CurPointIndex;
        // One waiting poll is enough: a silent node must not grow the queue.
        if (m_points[index].Id != 0 && !realtimeWaiting())
            ReadRealtime(static_cast<uint8_t>(index + 1));
        const auto period = std::max<std::chrono::milliseconds>(
            kMinPollPeriod, std::chrono::milliseconds(m_settings.PollIntervalMs.load()));
        std::unique_lock lock(m_stopLock);
        if (m_stopCv.wait_for(lock, period, [&] { return m_stop.load(); }))
            return;
    }
}

}  // namespace vth
