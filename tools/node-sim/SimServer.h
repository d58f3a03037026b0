#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "NodeSim.h"
#include "SimLineWorker.h"

namespace vth {

struct SimServerOptions {
    std::string devicePath;  // empty: a new pseudo-terminal
    std::string linkPath;    // empty: none; else a symlink kept pointing at slavePath()
    uint32_t baud = 0;       // 0: unpaced
    std::chrono::microseconds turnaround{0};
    bool silent = false;
    bool corrupt = false;
};

// Bytes that crossed the line and replies written since the server was made.
struct LineCounters {
    uint64_t bytesIn = 0;
    uint64_t bytesOut = 0;
    uint64_t replies = 0;
    LineCounters operator-(const LineCounters& earlier) const {
        return {bytesIn - earlier.bytesIn, bytesOut - earlier.bytesOut, replies - earlier.replies};
    }
};

// Puts a NodeSim on a serial line: the worker reads requests from the pty master (or the
// device), and writes the node's replies after the turnaround. With a baud rate the line
// is paced in both directions (a pty has none of its own): a request counts as arrived its
// line time after its first byte was read, and a reply's bytes come out one by one as each
// one's line time passes. An unplugged line comes back with the same node.
class SimServer : public SimLineWorker {
public:
    explicit SimServer(NodeSim node = NodeSim(), SimServerOptions options = {});
    ~SimServer() override;

    // The node's reply delay after a request has arrived.
    void setTurnaround(std::chrono::microseconds t) { m_turnaroundUs.store(t.count()); }
    std::chrono::microseconds turnaround() const {
        return std::chrono::microseconds(m_turnaroundUs.load());
    }
    void setReplyDelayMs(int ms) { setTurnaround(std::chrono::milliseconds(ms)); }
    int replyDelayMs() const {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(turnaround()).count());
    }
    // 0 for an unpaced line.
    void setBaud(uint32_t baud) { m_baud.store(baud); }
    uint32_t baud() const { return m_baud.load(); }
    // Requests still reach the node (and its counters) but nothing is written back.
    void setSilent(bool on) { m_silent.store(on); }
    bool silent() const { return m_silent.load(); }
    // Flips the lowest bit of every reply's check value.
    void setCorrupt(bool on) { m_corrupt.store(on); }
    bool corrupt() const { return m_corrupt.load(); }
    void setRefuseWrites(bool on);
    // The next reply is held back and written together with the one after it, in one
    // write, so the client reads two frames at once (on a paced line: back to back).
    void coalesceNextReplies() { m_coalesce.store(true); }
    // Writes bytes to the client as they are (garbage, split or unsolicited frames).
    bool sendRaw(std::span<const uint8_t> bytes);

    // Runs fn on the node under its lock, then wakes waitFor().
    void withNode(const std::function<void(NodeSim&)>& fn);
    // Waits until pred holds on the node (checked after every handled request), at most
    // timeoutMs; the result of the last check.
    bool waitFor(const std::function<bool(const NodeSim&)>& pred, int timeoutMs);

    bool isPlugged() const { return isRunning(); }

    uint64_t repliesWritten() const { return m_repliesWritten.load(); }
    LineCounters lineCounters() const {
        return {m_bytesIn.load(), m_bytesOut.load(), m_repliesWritten.load()};
    }

private:
    void serve() override;
    void answer(std::span<const uint8_t> frame, Clock::time_point arrived);
    bool sleepMs(int ms);  // false when stop was asked
    bool writeAll(std::span<const uint8_t> bytes);
    bool writePaced(std::span<const uint8_t> bytes, uint32_t baud);  // m_writeMutex held

    mutable std::mutex m_nodeMutex;
    std::condition_variable m_nodeChanged;
    NodeSim m_node;

    std::mutex m_writeMutex;           // one write at a time on the line
    std::vector<uint8_t> m_heldReply;  // worker only

    std::atomic<int64_t> m_turnaroundUs{0};
    std::atomic<uint32_t> m_baud{0};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_corrupt{false};
    std::atomic<bool> m_coalesce{false};
    std::atomic<uint64_t> m_repliesWritten{0};
    std::atomic<uint64_t> m_bytesIn{0};
    std::atomic<uint64_t> m_bytesOut{0};
};

}  // namespace vth
