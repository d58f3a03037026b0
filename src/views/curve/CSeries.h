#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "views/curve/PlotGeometry.h"

namespace vth::RealtimeCurve {

struct Sample {
    double time = 0.0;  // seconds from the curve epoch
    double value = 0.0;
    // Not joined to the sample before it: the point had no reading in between.
    bool startsSegment = false;
    bool operator==(const Sample&) const = default;
};

struct LineStatistics {
    double min = kNoStatistic;
    double max = kNoStatistic;
    double average = kNoStatistic;
    bool operator==(const LineStatistics&) const = default;
};

// One line of the chart: a fixed buffer of 600 samples that a sampling or query thread
// appends to while the window thread paints. Appending, clearing and copying hold the
// line's lock, so a painter always works on a whole buffer, old or new.
class CSeries {
public:
    static constexpr int kCapacity = 600;

    CSeries(std::string name, int penStyle, CurveColour colour, int penWidth);
    CSeries(const CSeries&) = delete;
    CSeries& operator=(const CSeries&) = delete;

    // A full buffer drops its oldest sample; the count stays 600.
    void Append(double time, double value, bool startsSegment = false);
    void Clear();
    int count() const;
    // A consistent copy of the samples held, oldest first.
    std::vector<Sample> Snapshot() const;

    // As computed at the latest paint; kNoStatistic when hidden or empty then.
    LineStatistics statistics() const;
    void setStatistics(const LineStatistics& s);
    // Minimum, maximum and average in single precision, as the control always summed;
    // all kNoStatistic for no samples.
    static LineStatistics StatisticsOf(std::span<const Sample> samples);

    void SetVisible(bool visible) { m_visible.store(visible, std::memory_order_relaxed); }
    bool visible() const { return m_visible.load(std::memory_order_relaxed); }
    const std::string& name() const { return m_name; }
    CurveColour colour() const { return m_colour; }
    int penStyle() const { return m_penStyle; }
    int penWidth() const { return m_penWidth; }

private:
    const std::string m_name;
    const int m_penStyle;
    const CurveColour m_colour;
    const int m_penWidth;
    std::atomic<bool> m_visible{true};

    mutable std::mutex m_lock;
    const std::unique_ptr<Sample[]> m_samples;  // allocated once, m_lock
    int m_count = 0;                            // m_lock
    LineStatistics m_statistics;                // m_lock
};

}  // namespace vth::RealtimeCurve
