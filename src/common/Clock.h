#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>

namespace vth {

// Time as the link and the collection see it. Every timed wait of their threads goes
// through it, so a test can replace it and decide when 400 ms have passed.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr TimePoint kNever = TimePoint::max();

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Calendar time, for node clocks and the plausibility of record time stamps.
    virtual std::time_t wallNow() const = 0;
    // Waits on `cv` with `lock` held until `pred` holds or `deadline` has passed by this
    // clock; returns pred(). kNever waits without a limit.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           TimePoint deadline, const std::function<bool()>& pred) = 0;

    // now() + d, without overflowing past kNever.
    TimePoint after(std::chrono::nanoseconds d) const {
        const TimePoint t = now();
        return d >= kNever - t ? kNever : t + d;
    }
};

// The steady and calendar clocks of the system.
Clock& SystemClock();

}  // namespace vth
