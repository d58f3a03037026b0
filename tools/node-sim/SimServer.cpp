#include "SimServer.h"

#include "link/WriteAll.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>

#include "LineTime.h"
#include "link/FrameAssembler.h"

namespace vth {

namespace {

// A partial request that gets no more bytes for this long is thrown away, so the node
// lines up again after noise on the bus.
constexpr int kStaleMs = 100;
constexpr int kWriteBudgetMs = 1000;

}  // namespace

SimServer::SimServer(NodeSim node, SimServerOptions options)
    : SimLineWorker(std::move(options.devicePath), std::move(options.linkPath)),
      m_node(std::move(node)) {
    m_turnaroundUs.store(options.turnaround.count());
    m_baud.store(options.baud);
    m_silent.store(options.silent);
    m_corrupt.store(options.corrupt);
}

SimServer::~SimServer() {
    stop();
}

void SimServer::serve() {
    // At 115200 baud a paced byte is due every 87 µs; the default 50 µs timer slack would
    // make most of them late.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    m_heldReply.clear();  // one held when the line last closed is not for this one
    FrameAssembler assembler;
    std::array<uint8_t, 512> buf;
    Clock::time_point rxFree{};  // when the last byte read so far is fully on our side
    struct Arrival {
        RxInstruct rx;
        Clock::time_point at;
    };
    while (!stopping()) {
        const std::optional<short> ev = waitForLine(assembler.hasPartial() ? kStaleMs : -1);
        if (!ev)
            break;
        std::vector<Arrival> arrivals;
        if (*ev == 0) {
            for (RxInstruct& rx : assembler.flushStale())
                arrivals.push_back({rx, Clock::now()});
        } else {
            const ssize_t n = (*ev & POLLIN) ? ::read(lineFd(), buf.data(), buf.size()) : -1;
            if (n > 0) {
                m_bytesIn.fetch_add(static_cast<uint64_t>(n));
                // The pty hands over a whole request at once; on the line its bytes follow
                // one another from the first one on, behind any still on their way.
                const uint32_t baud = m_baud.load();
                const Clock::time_point start = std::max(Clock::now(), rxFree);
                for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
                    const auto done = start + lineTime(i + 1, baud);
                    for (RxInstruct& rx : assembler.feed({&buf[i], 1}))
                        arrivals.push_back(
                            {rx, std::chrono::time_point_cast<Clock::duration>(done)});
                }
                rxFree = std::chrono::time_point_cast<Clock::duration>(
                    start + lineTime(static_cast<uint64_t>(n), baud));
            } else if (n == 0 || (*ev & (POLLHUP | POLLERR | POLLNVAL))) {
                // A device that went away reads as end of file for ever: do not spin,
                // wait for stop or its return.
                if (!sleepMs(100))
                    break;
            }
        }
        for (const Arrival& a : arrivals) {
            if (stopping())
                break;
            answer({a.rx.frame.data(), a.rx.len}, a.at);
        }
    }
}

void SimServer::answer(std::span<const uint8_t> frame, Clock::time_point arrived) {
    // The node sees the request only once its last byte is in.
    if (!sleepUntil(arrived))
        return;
    std::optional<std::vector<uint8_t>> reply;
    {
        std::lock_guard lock(m_nodeMutex);
        reply = m_node.handle(frame);
    }
    m_nodeChanged.notify_all();
    if (!reply || m_silent.load())
        return;
    if (!sleepUntil(arrived + turnaround()))
        return;
    if (m_corrupt.load())
        reply->back() ^= 0x01;
    if (!m_heldReply.empty()) {
        m_heldReply.insert(m_heldReply.end(), reply->begin(), reply->end());
        if (writeAll(m_heldReply))
            m_repliesWritten.fetch_add(2);
        m_heldReply.clear();
    } else if (m_coalesce.exchange(false)) {
        m_heldReply = std::move(*reply);
    } else if (writeAll(*reply)) {
        m_repliesWritten.fetch_add(1);
    }
}

bool SimServer::sleepMs(int ms) {
    return sleepUntil(Clock::now() + std::chrono::milliseconds(ms));
}

bool SimServer::writeAll(std::span<const uint8_t> bytes) {
    std::lock_guard lock(m_writeMutex);
    if (const uint32_t baud = m_baud.load(); baud != 0)
        return writePaced(bytes, baud);
    // Nobody drains the line: wait a little, then drop the rest as a bus would.
    if (!writeAllWithin(lineFd(), bytes.data(), bytes.size(),
                        std::chrono::milliseconds(kWriteBudgetMs)))
        return false;
    m_bytesOut.fetch_add(bytes.size());
    return true;
}

bool SimServer::writePaced(std::span<const uint8_t> bytes, uint32_t baud) {
    // Each byte is handed over when its last bit would have reached the client. A late
    // wake-up hands over all bytes due by then together, so lateness never adds up. The
    // line is free again on return: the last byte was due before it went.
    const Clock::time_point start = Clock::now();
    const auto dueOf = [&](std::size_t count) {
        return std::chrono::time_point_cast<Clock::duration>(start + lineTime(count, baud));
    };
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const Clock::time_point now = Clock::now();
        std::size_t due = sent;
        while (due < bytes.size() && dueOf(due + 1) <= now)
            ++due;
        if (due == sent) {
            if (!sleepUntil(dueOf(sent + 1)))
                return false;
            continue;
        }
        if (!writeAllWithin(lineFd(), bytes.data() + sent, due - sent,
                            std::chrono::milliseconds(kWriteBudgetMs)))
            return false;
        m_bytesOut.fetch_add(due - sent);
        sent = due;
    }
    return true;
}

bool SimServer::sendRaw(std::span<const uint8_t> bytes) {
    return withOpenLine([&] { return writeAll(bytes); });
}

void SimServer::setRefuseWrites(bool on) {
    withNode([on](NodeSim& n) { n.setRefuseWrites(on); });
}

void SimServer::withNode(const std::function<void(NodeSim&)>& fn) {
    {
        std::lock_guard lock(m_nodeMutex);
        fn(m_node);
    }
    m_nodeChanged.notify_all();
}

bool SimServer::waitFor(const std::function<bool(const NodeSim&)>& pred, int timeoutMs) {
    std::unique_lock lock(m_nodeMutex);
    return m_nodeChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return pred(m_node); });
}

}  // namespace vth
