#pragma once

#include <mutex>

#include "views/curve/PlotGeometry.h"

namespace vth::RealtimeCurve {

struct AxisRange {
    double min = 0.0;
    double max = 0.0;
    double span() const { return max - min; }
    bool operator==(const AxisRange&) const = default;
};

// One axis of the chart: its look and its range. The range is changed by sampling and
// query threads while the window thread paints, so it sits behind a lock and is read
// whole; the look is set by the window thread alone.
class CAxis {
public:
    static constexpr int kLabelWidth = 80;
    static constexpr int kLabelHeight = 30;

    // The home range starts as the initial range, so a reset before any zoom or
    // auto-scale lands on something drawable.
    CAxis(double min, double max);
    CAxis(const CAxis&) = delete;
    CAxis& operator=(const CAxis&) = delete;

    void SetRange(double min, double max);
    void SetHomeRange(double min, double max);
    // Both at once, so a painter never sees one without the other.
    void SetRangeAndHome(double min, double max);
    AxisRange range() const;
    AxisRange homeRange() const;
    void ResetToHome();

    void SetColour(CurveColour colour) { m_colour = colour; }
    CurveColour colour() const { return m_colour; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool visible() const { return m_visible; }
    int penStyle() const { return m_penStyle; }
    int penWidth() const { return m_penWidth; }
    int labelWidth() const { return kLabelWidth; }
    int labelHeight() const { return kLabelHeight; }

private:
    bool m_visible = true;
    CurveColour m_colour{135, 211, 216};
    int m_penStyle = kPenSolid;
    int m_penWidth = 2;

    mutable std::mutex m_mutex;
    AxisRange m_range;  // m_mutex
    AxisRange m_home;   // m_mutex
};

}  // namespace vth::RealtimeCurve
