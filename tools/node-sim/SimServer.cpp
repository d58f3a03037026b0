#include "SimServer.h"

#include "link/WriteAll.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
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
    : m_options(std::move(options)), m_node(std::move(node)) {
    m_turnaroundUs.store(m_options.turnaround.count());
    m_baud.store(m_options.baud);
    m_silent.store(m_options.silent);
    m_corrupt.store(m_options.corrupt);
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

SimServer::~SimServer() {
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool SimServer::start() {
    std::lock_guard lock(m_ctl);
    if (m_plugged)
        return true;
    if (m_wakeFd < 0) {
        m_lastError = "no eventfd for the worker";
        return false;
    }
    m_lastError = m_line.open(m_options.devicePath, m_options.linkPath);
    if (!m_lastError.empty())
        return false;
    startWorker();
    m_plugged = true;
    return true;
}

void SimServer::stop() {
    std::lock_guard lock(m_ctl);
    if (!m_plugged)
        return;
    stopWorker();
    m_line.close();
    m_plugged = false;
}

bool SimServer::isRunning() const {
    std::lock_guard lock(m_ctl);
    return m_plugged;
}

bool SimServer::isPlugged() const {
    return isRunning();
}

bool SimServer::unplug() {
    if (!isRunning())
        return false;
    stop();
    return true;
}

bool SimServer::replug() {
    if (isRunning())
        return false;
    return start();
}

std::string SimServer::slavePath() const {
    std::lock_guard lock(m_ctl);
    return m_line.slavePath();
}

std::string SimServer::lastError() const {
    std::lock_guard lock(m_ctl);
    return m_lastError;
}

void SimServer::startWorker() {
    m_stop.store(false);
    m_worker = std::thread([this] { run(); });
}

void SimServer::stopWorker() {
    if (!m_worker.joinable())
        return;
    m_stop.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] auto w = ::write(m_wakeFd, &one, sizeof one);
    m_worker.join();
    uint64_t v;
    [[maybe_unused]] auto r = ::read(m_wakeFd, &v, sizeof v);
    m_stop.store(false);
    m_heldReply.clear();
}

void SimServer::run() {
    // At 115200 baud a paced byte is due every 87 µs; the default 50 µs timer slack would
    // make most of them late.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    FrameAssembler assembler;
    std::array<uint8_t, 512> buf;
    Clock::time_point rxFree{};  // when the last byte read so far is fully on our side
    struct Arrival {
        RxInstruct rx;
        Clock::time_point at;
    };
    while (!m_stop.load()) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_line.fd(), POLLIN, 0}};
        const int rc = ::poll(fds, 2, assembler.hasPartial() ? kStaleMs : -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN)
            continue;  // only stop() wakes us
        std::vector<Arrival> arrivals;
        if (rc == 0) {
            for (RxInstruct& rx : assembler.flushStale())
                arrivals.push_back({rx, Clock::now()});
        } else {
            const short ev = fds[1].revents;
            const ssize_t n = (ev & POLLIN) ? ::read(m_line.fd(), buf.data(), buf.size()) : -1;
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
            } else if (n == 0 || (ev & (POLLHUP | POLLERR | POLLNVAL))) {
                // A device that went away reads as end of file for ever: do not spin,
                // wait for stop or its return.
                if (!sleepMs(100))
                    break;
            }
        }
        for (const Arrival& a : arrivals) {
            if (m_stop.load())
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

bool SimServer::sleepUntil(Clock::time_point deadline) {
    while (!m_stop.load()) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left - secs);
        const timespec ts{static_cast<time_t>(secs.count()), static_cast<long>(nanos.count())};
        pollfd p{m_wakeFd, POLLIN, 0};
        if (::ppoll(&p, 1, &ts, nullptr) > 0)
            return false;  // woken: stop was asked
    }
    return false;
}

bool SimServer::writeAll(std::span<const uint8_t> bytes) {
    std::lock_guard lock(m_writeMutex);
    if (const uint32_t baud = m_baud.load(); baud != 0)
        return writePaced(bytes, baud);
    // Nobody drains the line: wait a little, then drop the rest as a bus would.
    if (!writeAllWithin(m_line.fd(), bytes.data(), bytes.size(),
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
        if (!writeAllWithin(m_line.fd(), bytes.data() + sent, due - sent,
                            std::chrono::milliseconds(kWriteBudgetMs)))
            return false;
        m_bytesOut.fetch_add(due - sent);
        sent = due;
    }
    return true;
}

bool SimServer::sendRaw(std::span<const uint8_t> bytes) {
    std::lock_guard lock(m_ctl);
    if (!m_plugged)
        return false;
    return writeAll(bytes);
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
