#include "common/Clock.h"

namespace vth {

namespace {

class RealClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    std::time_t wallNow() const override { return std::time(nullptr); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   TimePoint deadline, const std::function<bool()>& pred) override {
        // wait_until with the largest time point overflows inside some libraries.
        if (deadline == kNever) {
            cv.wait(lock, pred);
            return true;
        }
        return cv.wait_until(lock, deadline, pred);
    }
};

}  // namespace

Clock& SystemClock() {
    static RealClock clock;
    return clock;
}

}  // namespace vth
