#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vth {

// Turns per-record collection progress into an occasional status line with the rate:
// at the first record, at most once a second, and at the last one.
class SyncRateMeter {
public:
    using Clock = std::chrono::steady_clock;
    std::optional<std::string> update(uint32_t done, uint32_t total,
                                      Clock::time_point now = Clock::now());

private:
    Clock::time_point m_start{};
    Clock::time_point m_lastLine{};
    uint32_t m_startDone = 0;
    bool m_running = false;
};

}  // namespace vth
