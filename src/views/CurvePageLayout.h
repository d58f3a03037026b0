#pragma once

#include "views/curve/PlotGeometry.h"

// Where the parts of the two curve pages go. Integer pixels, fractions truncated.
namespace vth {

inline constexpr int kCurvePanelOut = 250;  // the control panel slid out
inline constexpr int kCurvePanelIn = 1;     // slid back: a strip at the right edge

struct CurvePageRects {
    RealtimeCurve::PlotRect frame;  // the chart frame
    RealtimeCurve::PlotRect panel;  // the control panel
};

// The page's client rectangle split into the chart frame and the panel.
CurvePageRects LayoutCurvePage(const RealtimeCurve::PlotRect& client, bool expanded);

struct ChartFrameRects {
    RealtimeCurve::PlotRect frame;  // the rounded border
    RealtimeCurve::PlotRect plot;   // where the chart control goes
};

// The chart frame's left margin, taken from its width at its first showing.
int ChartMargin(int clientWidth);
ChartFrameRects LayoutChartFrame(int width, int height, int margin);
// The rounded frame the control panel draws on its background.
RealtimeCurve::PlotRect CurvePanelFrame(int width, int height);

}  // namespace vth
