#include "link/StorageWorker.h"

namespace vth {

StorageWorker::StorageWorker(Clock& clock) : m_clock(clock), m_thread(&StorageWorker::run, this) {}

StorageWorker::~StorageWorker() { stop(); }

void StorageWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        m_tasks.push_back(std::move(task));
        ++m_posted;
    }
    m_cv.notify_all();
}

void StorageWorker::schedule(Clock::TimePoint when, std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_timerAt = when;
        m_timerTask = std::move(task);
        m_timerChanged = true;
    }
    m_cv.notify_all();
}

void StorageWorker::cancelTimer() {
    std::lock_guard lock(m_mutex);
    m_timerAt = Clock::kNever;
    m_timerTask = nullptr;
}

bool StorageWorker::timerSet() const {
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_timerTask);
}

void StorageWorker::flush() {
    std::unique_lock lock(m_mutex);
    const uint64_t target = m_posted;
    m_doneCv.wait(lock, [&] { return m_done >= target || !m_thread.joinable(); });
}

void StorageWorker::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    m_doneCv.notify_all();
}

void StorageWorker::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A timer set during the wait ends it, so the wait starts again with its time.
        m_timerChanged = false;
        const std::function<bool()> ready = [&] {
            return m_stop || !m_tasks.empty() || m_timerChanged ||
                   (m_timerTask && m_clock.now() >= m_timerAt);
        };
        m_clock.waitUntil(lock, m_cv, m_timerTask ? m_timerAt : Clock::kNever, ready);
        std::function<void()> task;
        if (!m_tasks.empty()) {
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        } else if (m_stop) {
            return;
        } else if (m_timerTask && m_clock.now() >= m_timerAt) {
            task = std::move(m_timerTask);
            m_timerTask = nullptr;
            m_timerAt = Clock::kNever;
            ++m_posted;  // counted like a posted task so flush() covers it once it runs
        } else {
            continue;
        }
        lock.unlock();
        task();
        lock.lock();
        ++m_done;
        m_doneCv.notify_all();
    }
}

}  // namespace vth
