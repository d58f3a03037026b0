#include "views/CPlaneGraph.h"

#include <utility>

namespace vth::PlaneGraph {

void CPlaneGraph::Set(uint8_t no, std::string name, std::string path) {
    m_nNo = no;
    m_strName = std::move(name);
    m_strFilePath = std::move(path);
}

void CPlaneGraph::Free() {
    Set(0, {}, {});
}

bool CPlaneGraph::AddPoint(const MonitorPoint* point) {
    if (!point || m_nPointCount >= kMaxPoints)
        return false;
    m_pPoints[m_nPointCount++] = point;
    return true;
}

void CPlaneGraph::ClearPoints() {
    m_pPoints.fill(nullptr);
    m_nPointCount = 0;
}

}  // namespace vth::PlaneGraph
