#include "support/ManualClock.h"

#include <algorithm>
#include <thread>

namespace vth::test {

ManualClock::ManualClock(std::time_t wallStart)
    : m_start(std::chrono::steady_clock::time_point{} + std::chrono::hours(1)),
      m_wallStart(wallStart) {}

Clock::TimePoint ManualClock::now() const {
    std::lock_guard lock(m_registry);
    return m_start + m_elapsed;
}

std::time_t ManualClock::wallNow() const {
    std::lock_guard lock(m_registry);
    return m_wallStart + std::chrono::duration_cast<std::chrono::seconds>(m_elapsed).count();
}

bool ManualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            TimePoint deadline, const std::function<bool()>& pred) {
    Waiter self{lock.mutex(), &cv, deadline, &pred};
    {
        std::lock_guard r(m_registry);
        m_waiters.push_back(&self);
    }
    while (!pred() && now() < deadline)
        cv.wait(lock);
    {
        std::lock_guard r(m_registry);
        m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &self));
    }
    return pred();
}

void ManualClock::advance(std::chrono::nanoseconds d) {
    std::vector<Waiter> woken;
    {
        std::lock_guard r(m_registry);
        m_elapsed += d;
        for (const Waiter* w : m_waiters)
            woken.push_back(*w);
    }
    // Taking each waiter's mutex first means none of them is between its check of the
    // time and its wait, so no wake-up is lost.
    for (const Waiter& w : woken) {
        { std::lock_guard l(*w.mutex); }
        w.cv->notify_all();
    }
}

bool ManualClock::settledNow(std::size_t waiters) const {
    std::lock_guard r(m_registry);
    if (m_waiters.size() != waiters)
        return false;
    const TimePoint t = m_start + m_elapsed;
    for (const Waiter* w : m_waiters) {
        if (w->deadline <= t)
            return false;
        // A waiter holding its mutex is running (or about to leave): not settled. While
        // the registry is held no waiter can leave, so its predicate is still alive.
        std::unique_lock l(*w->mutex, std::try_to_lock);
        if (!l.owns_lock() || (*w->pred)())
            return false;
    }
    return true;
}

bool ManualClock::settle(std::size_t waiters, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Settled must hold twice in a row: a thread notified just before the first look
    // may not have woken yet, but after it wakes it either leaves or waits again.
    int stable = 0;
    while (std::chrono::steady_clock::now() < end) {
        stable = settledNow(waiters) ? stable + 1 : 0;
        if (stable >= 3)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::size_t ManualClock::waiting() const {
    std::lock_guard r(m_registry);
    return m_waiters.size();
}

}  // namespace vth::test
