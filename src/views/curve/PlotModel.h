#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "views/curve/CAxis.h"
#include "views/curve/CSeries.h"
#include "views/curve/PlotFrame.h"

namespace vth::RealtimeCurve {

// The chart control without its window: two lines against a shared time axis and two
// value axes, the layout, the statistics and auto-scale made at each paint, the mouse
// zoom and its reset. `Compose` turns it into a PlotFrame of pixels to draw.
//
// Threads: samples are appended and axis ranges set from any thread (each line and axis
// has its lock); everything else, Compose and the zoom included, is the window thread's.
class PlotModel {
public:
    static constexpr int kSlots = 2;
    static constexpr int kMargin = 50;
    static constexpr int kBandHeight = kMargin - 2;  // title and legend
    // A zoom rectangle must be wider and higher than this.
    static constexpr int kZoomMinimum = 9;
    static constexpr int kLegendWidth = 200;

    // `firstZoomDone` is the one flag of the program's run telling whether any curve
    // control has been zoomed yet (the first zoom keeps the time range as home). Left
    // null, the process-wide flag; tests hand in their own.
    explicit PlotModel(std::atomic<bool>* firstZoomDone = nullptr);
    PlotModel(const PlotModel&) = delete;
    PlotModel& operator=(const PlotModel&) = delete;

    // In the next free slot, visible and empty; null once both slots are taken. Slot 0
    // is drawn against the left axis, slot 1 against the right one. Owners add both
    // before any thread appends.
    CSeries* AddSeries(const std::string& name, int penStyle, CurveColour colour,
                       int penWidth);
    CSeries* Series(int index) const;
    int seriesCount() const { return m_seriesCount; }
    void AppendSample(int index, double time, double value, bool startsSegment = false);

    CAxis& TimeAxis() { return m_time; }
    CAxis& LeftAxis() { return m_left; }
    CAxis& RightAxis() { return m_right; }
    const CAxis& TimeAxis() const { return m_time; }
    const CAxis& LeftAxis() const { return m_left; }
    const CAxis& RightAxis() const { return m_right; }

    void SetBackgroundColour(CurveColour c) { m_background = c; }
    CurveColour backgroundColour() const { return m_background; }
    void SetGridColour(CurveColour c) { m_gridColour = c; }
    CurveColour gridColour() const { return m_gridColour; }
    bool gridVisible() const { return m_gridVisible; }
    int gridPenStyle() const { return m_gridPenStyle; }
    int gridPenWidth() const { return m_gridPenWidth; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    const std::string& title() const { return m_title; }
    CurveColour titleColour() const { return m_titleColour; }
    void SetAutoScale(bool on) { m_autoScale = on; }
    bool autoScale() const { return m_autoScale; }
    bool savedAutoScale() const { return m_savedAutoScale; }
    void EnableMouseZoom(bool on) { m_mouseZoom = on; }
    bool mouseZoom() const { return m_mouseZoom; }
    int timeDivisions() const { return m_timeDivisions; }
    int valueDivisions() const { return m_valueDivisions; }

    // Lays the parts out in `client` and keeps the result for the zoom.
    const PlotLayout& Layout(const PlotRect& client);
    const PlotLayout& layout() const { return m_layout; }
    // One paint: layout, grid, legend, title, the lines with their statistics (and the
    // value axes fitted to them under auto-scale), axes and labels.
    PlotFrame Compose(const PlotRect& client);

    // The mouse zoom: the rectangle of the two points, cut to the plot, becomes the
    // shown range. False, and nothing changes, when mouse zoom is off or the rectangle
    // is not wider and higher than kZoomMinimum pixels.
    bool Zoom(PlotPoint down, PlotPoint up);
    // The double-click: auto-scale as before the zoom, every axis back to its home.
    void ResetZoom();

    // The pixel of a sample. An axis without extent maps everything to its low edge
    // instead of dividing by zero.
    static PlotPoint MapSample(const PlotRect& plot, const AxisRange& time,
                               const AxisRange& value, double t, double v);
    static std::string ValueLabelText(double v);

private:
    PlotLayout computeLayout(const PlotRect& client, const AxisRange& time) const;
    void composeLine(PlotFrame& f, int index, const AxisRange& time);
    void composeLabels(PlotFrame& f, const AxisRange& time) const;

    std::atomic<bool>* const m_firstZoomDone;
    std::array<std::unique_ptr<CSeries>, kSlots> m_series;
    int m_seriesCount = 0;
    CAxis m_time{0.0, 600.0};
    CAxis m_left{0.0, 100.0};
    CAxis m_right{0.0, 100.0};

    bool m_gridVisible = true;
    CurveColour m_gridColour{64, 96, 64};
    int m_gridPenStyle = kPenDot;
    int m_gridPenWidth = 1;
    int m_timeDivisions = 20;
    int m_valueDivisions = 10;
    int m_leftLabelStep = 2;
    int m_rightLabelStep = 2;
    int m_timeLabelStep = 4;
    CurveColour m_background{0, 0, 0};
    bool m_autoScale = true;
    bool m_savedAutoScale = true;
    std::string m_title;
    CurveColour m_titleColour{255, 155, 0};
    bool m_mouseZoom = false;
    PlotLayout m_layout;
};

}  // namespace vth::RealtimeCurve
