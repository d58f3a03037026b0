#include "views/curve/CAxis.h"

namespace vth::RealtimeCurve {

CAxis::CAxis(double min, double max) : m_range{min, max}, m_home{min, max} {}

void CAxis::SetRange(double min, double max) {
    std::lock_guard l(m_mutex);
    m_range = {min, max};
}

void CAxis::SetHomeRange(double min, double max) {
    std::lock_guard l(m_mutex);
    m_home = {min, max};
}

void CAxis::SetRangeAndHome(double min, double max) {
    std::lock_guard l(m_mutex);
    m_range = {min, max};
    m_home = {min, max};
}

AxisRange CAxis::range() const {
    std::lock_guard l(m_mutex);
    return m_range;
}

AxisRange CAxis::homeRange() const {
    std::lock_guard l(m_mutex);
    return m_home;
}

void CAxis::ResetToHome() {
    std::lock_guard l(m_mutex);
    m_range = m_home;
}

}  // namespace vth::RealtimeCurve
