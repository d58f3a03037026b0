/*
 * Keeps one line's samples in a fixed array of kCapacity entries, oldest first, and takes m_lock
 * for every access so that appends and painting snapshots never interleave.
 */
#include "views/curve/CSeries.h"

#include <algorithm>

namespace vth::RealtimeCurve {

CSeries::CSeries(std::string name, int penStyle, CurveColour colour, int penWidth)
    : m_name(std::move(name)),
      m_penStyle(penStyle),
      m_colour(colour),
      m_penWidth(penWidth),
      m_samples(new Sample[kCapacity]) {}

void CSeries::Append(double time, double value, bool startsSegment) {
    std::lock_guard l(m_lock);
    // When the buffer is full, every sample moves down one place, which drops index 0, and the new
    // sample lands at index 599. Otherwise the count grows first, so with count 3 the new sample
    // goes to index 3.
    if (m_count == kCapacity)
        std::copy(m_samples.get() + 1, m_samples.get() + kCapacity, m_samples.get());
    else
        ++m_count;
    m_samples[static_cast<std::size_t>(m_count - 1)] = {time, value, startsSegment};
}

void CSeries::Clear() {
    std::lock_guard l(m_lock);
    std::fill(m_samples.get(), m_samples.get() + kCapacity, Sample{});
    m_count = 0;
}

int CSeries::count() const {
    std::lock_guard l(m_lock);
    return m_count;
}

std::vector<Sample> CSeries::Snapshot() const {
    std::lock_guard l(m_lock);
    return std::vector<Sample>(m_samples.get(), m_samples.get() + m_count);
}

LineStatistics CSeries::statistics() const {
    std::lock_guard l(m_lock);
    return m_statistics;
}

void CSeries::setStatistics(const LineStatistics& s) {
    std::lock_guard l(m_lock);
    m_statistics = s;
}

LineStatistics CSeries::StatisticsOf(std::span<const Sample> samples) {
    if (samples.empty())
        return {};
    float lo = 10000.0f;
    float hi = -10000.0f;
    float sum = 0.0f;
    for (const Sample& s : samples) {
        const auto v = static_cast<float>(s.value);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    // The span is not empty here, so the division is by at least 1.
    return {lo, hi, sum / static_cast<float>(samples.size())};
}

}  // namespace vth::RealtimeCurve
