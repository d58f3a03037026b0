#pragma once

#include <atomic>
#include <cstdint>

namespace vth {

// Shared between a long job on a worker thread and the window that shows its progress
// and may cancel it. The job reads cancelled() between steps and stops cleanly.
class JobProgress {
public:
    void setTotal(int64_t total) { m_total.store(total, std::memory_order_relaxed); }
    void setDone(int64_t done) { m_done.store(done, std::memory_order_relaxed); }
    void advance(int64_t by = 1) { m_done.fetch_add(by, std::memory_order_relaxed); }
    int64_t total() const { return m_total.load(std::memory_order_relaxed); }
    int64_t done() const { return m_done.load(std::memory_order_relaxed); }

    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_total{0};
    std::atomic<int64_t> m_done{0};
    std::atomic<bool> m_cancelled{false};
};

}  // namespace vth
