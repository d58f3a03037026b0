#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "common/Clock.h"

namespace vth {

// The thread that does the reply side's database work, one task at a time in the order
// posted, so the link's dispatcher never waits on a database held by another program.
// It also keeps one timer, for retrying work that failed.
class StorageWorker {
public:
    explicit StorageWorker(Clock& clock = SystemClock());
    ~StorageWorker();
    StorageWorker(const StorageWorker&) = delete;
    StorageWorker& operator=(const StorageWorker&) = delete;

    void post(std::function<void()> task);
    // Runs `task` at `when` by the clock, after the tasks posted before then; replaces a
    // timer already set.
    void schedule(Clock::TimePoint when, std::function<void()> task);
    void cancelTimer();
    bool timerSet() const;
    // Returns once every task posted before the call has run (not a pending timer).
    void flush();
    // Runs what is queued, then ends the thread. Further posts are dropped.
    void stop();

private:
    void run();

    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_doneCv;
    std::deque<std::function<void()>> m_tasks;
    std::function<void()> m_timerTask;
    Clock::TimePoint m_timerAt = Clock::kNever;
    bool m_timerChanged = false;
    uint64_t m_posted = 0;
    uint64_t m_done = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace vth
