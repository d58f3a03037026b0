#include "records/PointSnapshot.h"

#include "records/RecordRows.h"

namespace vth {

namespace {
const std::string kNoName;
}  // namespace

PointSnapshot::PointSnapshot(const PointTable& table) : m_points(table.points) {}

const std::string& PointSnapshot::name(int id) const {
    if (id < 1 || id > kMaxPoints)
        return kNoName;
    return m_points[static_cast<std::size_t>(id - 1)].Name;
}

uint8_t PointSnapshot::overFlags(int id, float temperature, float humidity) const {
    if (id < 1 || id > kMaxPoints)
        return 0;
    int32_t tempOver = 0;
    int32_t rhOver = 0;
    m_points[static_cast<std::size_t>(id - 1)].CheckLimits(temperature, humidity, tempOver,
                                                           rhOver);
    return static_cast<uint8_t>((tempOver ? kTempOver : 0) | (rhOver ? kRHOver : 0));
}

}  // namespace vth
