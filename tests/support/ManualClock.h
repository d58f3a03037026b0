#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <vector>

#include "common/Clock.h"

namespace vth::test {

// A clock that moves only when the test says so. Threads waiting on it are woken when
// it moves; settle() tells when every one of them sits in a wait that nothing can end
// without the test acting, so "nothing happened" can be asserted without sleeping.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::time_t wallStart = std::time(nullptr));

    TimePoint now() const override;
    std::time_t wallNow() const override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   TimePoint deadline, const std::function<bool()>& pred) override;

    void advance(std::chrono::nanoseconds d);
    // True once exactly `waiters` threads wait on this clock, none of which could go on
    // now; false when that does not happen within `limit` of real time.
    bool settle(std::size_t waiters,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    std::size_t waiting() const;

private:
    struct Waiter {
        std::mutex* mutex;
        std::condition_variable* cv;
        TimePoint deadline;
        const std::function<bool()>* pred;
    };
    bool settledNow(std::size_t waiters) const;

    const TimePoint m_start;
    const std::time_t m_wallStart;
    // Recursive: settle() evaluates predicates that may ask for now().
    mutable std::recursive_mutex m_registry;
    std::chrono::nanoseconds m_elapsed{0};  // guarded by m_registry
    std::vector<Waiter*> m_waiters;         // guarded by m_registry
};

}  // namespace vth::test
