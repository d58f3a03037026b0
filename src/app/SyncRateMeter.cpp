#include "app/SyncRateMeter.h"

#include <cstdio>

namespace vth {

std::optional<std::string> SyncRateMeter::update(uint32_t done, uint32_t total,
                                                 Clock::time_point now) {
    const bool last = done >= total;
    if (!m_running || done < m_startDone) {
        m_running = true;
        m_start = now;
        m_startDone = done;
    } else if (!last && now - m_lastLine < std::chrono::seconds(1)) {
        return std::nullopt;
    }
    m_lastLine = now;
    const double secs = std::chrono::duration<double>(now - m_start).count();
    const double rate = secs > 0 ? (done - m_startDone) / secs : 0.0;
    char buf[128];
    std::snprintf(buf, sizeof buf, "history: %u of %u records, %.1f records/s", done, total, rate);
    if (last)
        m_running = false;
    return std::string(buf);
}

}  // namespace vth
