#include "link/CComm485.h"

#include <ctime>

#include "link/NodeFrame.h"
#include "link/NodeValueRange.h"
#include "link/PosixSerialPort.h"

namespace vth {

namespace {
constexpr auto kMinPollPeriod = std::chrono::milliseconds(10);

bool isReplyCode(uint8_t code) { return (code & 0x80) != 0; }

bool fitsFrame(float a, float b) { return fitsNodeValue(a) && fitsNodeValue(b); }
}  // namespace

CComm485::CComm485(SysSettings& settings, PointTable& points, Notifier& notifier,
                   std::unique_ptr<SerialPort> port, Clock& clock)
    : m_settings(settings),
      m_points(points),
      m_notifier(notifier),
      m_port(port ? std::move(port) : std::make_unique<PosixSerialPort>()),
      m_clock(clock) {}

CComm485::~CComm485() { Close(); }

void CComm485::setFrameHandler(std::function<void(const RxInstruct&)> handler) {
    m_onFrame = std::move(handler);
}

void CComm485::setUnansweredHandler(std::function<void(const Instruct&, bool)> handler) {
    m_onUnanswered = std::move(handler);
}

void CComm485::setPortHandler(std::function<void(bool)> handler) { m_onPort = std::move(handler); }

void CComm485::setWriteObserver(std::function<void(const Instruct&)> observer) {
    m_onWrite = std::move(observer);
}

void CComm485::Open(const std::string& portName) {
    if (m_running)
        return;
    m_portName = portName;
    // A station may boot before its adapter: say so once, then keep trying to open it.
    if (m_port->open(portName)) {
        m_portOpen = true;
    } else {
        m_portOpen = false;
        m_notifier.postMessage(std::string(kOpenFailed) + "\n" + portName);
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
    m_portOpen = false;
    m_running = false;
}

void CComm485::OnDeviceChange() {
    m_reopenNow = true;
    { std::lock_guard a(m_stopLock); }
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

bool CComm485::awaitingReply() const {
    std::lock_guard lock(m_replyLock);
    return m_awaited.active;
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
    PushInstruct(buildRequest(code, nodeId, m_settings.HostCode, data));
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

// A value past the 16 bits would reach the node wrapped (9999 reads back as -3108.2).
bool CComm485::SetTempLimits(uint8_t id, float up, float low) {
    if (!fitsFrame(up, low))
        return false;
    queueRequest(cmd::kSetTempLimits, id, twoTenths(up, low));
    return true;
}
bool CComm485::SetRHLimits(uint8_t id, float up, float low) {
    if (!fitsFrame(up, low))
        return false;
    queueRequest(cmd::kSetRHLimits, id, twoTenths(up, low));
    return true;
}
bool CComm485::SetDValues(uint8_t id, float t, float h) {
    if (!fitsFrame(t, h))
        return false;
    queueRequest(cmd::kSetDValues, id, twoTenths(t, h));
    return true;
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
    const std::time_t now = m_clock.wallNow();
    std::tm local{};
    localtime_r(&now, &local);
    SetNodeTime(id, local);
}

CComm485::Awaited CComm485::awaitedFor(const Instruct& ins) {
    Awaited a;
    a.active = true;
    a.code = cmd::reply(static_cast<uint8_t>(ins.cmd));
    a.node = static_cast<uint8_t>(ins.nodeId);
    if (ins.cmd == cmd::kSetNodeId)
        a.altNode = ins.frame[7];
    return a;
}

// Re-sends are counted on the request itself, so requests of one code never share or
// reset each other's count.
void CComm485::unanswered(Instruct ins) {
    const bool giveUp = static_cast<int32_t>(ins.retries) >= m_settings.SendRetryLimit.load();
    post({giveUp ? Event::Kind::GivenUp : Event::Kind::Unanswered, {}, ins});
    if (!giveUp) {
        ++ins.retries;
        PushInstruct(ins);
    }
}

bool CComm485::waitStop(Clock::TimePoint until) {
    std::unique_lock lock(m_stopLock);
    const std::function<bool()> pred = [&] { return m_stop.load() || m_reopenNow.load(); };
    return m_clock.waitUntil(lock, m_stopCv, until, pred) && m_stop;
}

void CComm485::post(Event&& e) {
    {
        std::lock_guard lock(m_rxLock);
        m_rxQueue.push_back(std::move(e));
    }
    m_evRxReady.notify_one();
}

void CComm485::accept(std::vector<RxInstruct>&& frames) {
    for (auto& f : frames) {
        const uint8_t code = f.frame[5];
        // Every request code has bit 7 clear: such a frame is a request on the line
        // (our own, echoed by the adapter), never an answer.
        if (!isReplyCode(code))
            continue;
        bool matched = false;
        {
            std::lock_guard lock(m_replyLock);
            const Awaited& a = m_awaited;
            const uint8_t node = f.frame[3];
            if (a.active && !m_replyPending && code == a.code &&
                (a.node == 0 || node == a.node || (a.altNode != 0 && node == a.altNode))) {
                m_replyPending = true;
                matched = true;
            }
        }
        post({Event::Kind::Frame, f, {}});
        if (matched)
            m_evReply.notify_one();
    }
}

bool CComm485::tryOpen() {
    m_reopenNow = false;
    if (!m_port->open(m_portName))
        return false;
    if (m_lossShown) {
        m_lossShown = false;
        m_notifier.clearCondition(Condition::PortLost, kPortBack);
        post({Event::Kind::PortBack, {}, {}});
    }
    // Queued before the writer may send: the node is identified before anything else.
    RequestNodeId();
    {
        std::lock_guard l(m_txLock);
        m_portOpen = true;
    }
    m_evTxReady.notify_all();
    return true;
}

void CComm485::portLost() {
    {
        std::lock_guard l(m_txLock);
        m_portOpen = false;
    }
    m_port->close();
    m_assembler.flushStale();
    if (!m_lossShown) {
        m_lossShown = true;
        m_notifier.raiseCondition(Condition::PortLost, kPortLost);
    }
    post({Event::Kind::PortLost, {}, {}});
}

void CComm485::readerLoop() {
    std::array<uint8_t, 256> buf{};
    Clock::TimePoint lastByte{};
    while (!m_stop) {
        if (!m_port->isOpen()) {
            if (tryOpen())
                continue;
            if (waitStop(m_clock.after(kReopenPeriod)))
                break;
            continue;
        }
        int timeout = -1;
        if (m_assembler.hasPartial()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastByte + kFrameGap -
                                                                           m_clock.now());
            timeout = static_cast<int>(std::max<long>(0, left.count()));
        }
        switch (m_port->waitReadable(timeout)) {
            case SerialPort::Wait::Woken:
                break;
            case SerialPort::Wait::Timeout:
                if (m_assembler.hasPartial() && m_clock.now() >= lastByte + kFrameGap)
                    accept(m_assembler.flushStale());
                break;
            case SerialPort::Wait::Readable: {
                const long n = m_port->read(buf.data(), buf.size());
                // Readable but nothing to read is a hang-up on a terminal device.
                if (n <= 0) {
                    portLost();
                } else {
                    lastByte = m_clock.now();
                    accept(m_assembler.feed({buf.data(), static_cast<std::size_t>(n)}));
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
        Event e;
        {
            std::unique_lock lock(m_rxLock);
            const std::function<bool()> ready = [&] { return m_stop || !m_rxQueue.empty(); };
            m_clock.waitUntil(lock, m_evRxReady, Clock::kNever, ready);
            if (m_stop)
                return;
            e = std::move(m_rxQueue.front());
            m_rxQueue.pop_front();
        }
        switch (e.kind) {
            case Event::Kind::Frame:
                if (m_onFrame)
                    m_onFrame(e.rx);
                break;
            case Event::Kind::Unanswered:
            case Event::Kind::GivenUp:
                if (m_onUnanswered)
                    m_onUnanswered(e.ins, e.kind == Event::Kind::GivenUp);
                break;
            case Event::Kind::PortLost:
            case Event::Kind::PortBack:
                if (m_onPort)
                    m_onPort(e.kind == Event::Kind::PortBack);
                break;
        }
    }
}

void CComm485::writerLoop() {
    for (;;) {
        Queued item;
        std::size_t q = 0;
        {
            std::unique_lock lock(m_txLock);
            // Requests wait while the port is away, so nothing is given up for a missing
            // adapter; the identification after reopening goes first.
            const std::function<bool()> ready = [&] {
                if (m_stop)
                    return true;
                if (m_holds > 0 || !m_portOpen)
                    return false;
                for (const auto& queue : m_txQueue)
                    if (!queue.empty())
                        return true;
                return false;
            };
            m_clock.waitUntil(lock, m_evTxReady, Clock::kNever, ready);
            if (m_stop)
                return;
            while (m_txQueue[q].empty())
                ++q;
            item = m_txQueue[q].front();
        }
        {
            std::lock_guard lock(m_replyLock);
            m_awaited = awaitedFor(item.ins);
            m_replyPending = false;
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
            const std::function<bool()> replied = [&] { return m_replyPending || m_stop.load(); };
            m_clock.waitUntil(lock, m_evReply, m_clock.after(kAnswerWait), replied);
            if (m_stop)
                return;
            answered = m_replyPending;
            m_awaited.active = false;
            m_replyPending = false;
        }
        if (!answered)
            unanswered(item.ins);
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
        const std::function<bool()> stop = [&] { return m_stop.load(); };
        if (m_clock.waitUntil(lock, m_stopCv, m_clock.after(period), stop))
            return;
    }
}

}  // namespace vth
