#pragma once

#include <array>
#include <string>

#include "link/PointTable.h"

namespace vth {

// The names and limits of the points as they were when a query started. The names may
// only be read on the window thread, so the query's worker reads this copy instead.
class PointSnapshot {
public:
    PointSnapshot() = default;
    // On the window thread.
    explicit PointSnapshot(const PointTable& table);

    // Name of point ID 1..255; empty for any other ID.
    const std::string& name(int id) const;
    // CheckLimits of point ID 1..255 as flags kTempOver | kRHOver; 0 for any other ID.
    uint8_t overFlags(int id, float temperature, float humidity) const;

    // For tests and tools that make a snapshot by hand.
    MonitorPoint& point(int id) { return m_points[static_cast<std::size_t>(id - 1)]; }

private:
    std::array<MonitorPoint, kMaxPoints> m_points{};
};

}  // namespace vth
