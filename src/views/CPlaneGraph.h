#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "link/PointTable.h"

namespace vth::PlaneGraph {

// One plan slot: its number (0 for a free slot), name, picture file and the point
// records placed on it. The records belong to the point table; the slot only refers to
// them.
class CPlaneGraph {
public:
    static constexpr std::size_t kMaxPoints = vth::kMaxPoints;

    CPlaneGraph() = default;
    virtual ~CPlaneGraph() = default;
    CPlaneGraph(const CPlaneGraph&) = default;
    CPlaneGraph& operator=(const CPlaneGraph&) = default;

    uint8_t No() const { return m_nNo; }
    const std::string& Name() const { return m_strName; }
    const std::string& FilePath() const { return m_strFilePath; }
    void Set(uint8_t no, std::string name, std::string path);
    // Number 0, name and path empty; the placed points stay.
    void Free();

    // False when the list is full: a slot holds at most one entry per point record.
    bool AddPoint(const MonitorPoint* point);
    void ClearPoints();
    std::span<const MonitorPoint* const> Points() const {
        return {m_pPoints.data(), m_nPointCount};
    }
    uint8_t PointCount() const { return m_nPointCount; }

private:
    uint8_t m_nNo = 0;
    std::string m_strName;
    std::string m_strFilePath;
    std::array<const MonitorPoint*, kMaxPoints> m_pPoints{};
    uint8_t m_nPointCount = 0;
};

}  // namespace vth::PlaneGraph
