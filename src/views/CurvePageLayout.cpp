#include "views/CurvePageLayout.h"

namespace vth {

using RealtimeCurve::PlotRect;

CurvePageRects LayoutCurvePage(const PlotRect& c, bool expanded) {
    const int w = expanded ? kCurvePanelOut : kCurvePanelIn;
    return {{c.left, c.top, c.right - w, c.bottom}, {c.right - w, c.top, c.right, c.bottom}};
}

int ChartMargin(int clientWidth) {
    return static_cast<int>(clientWidth * 0.01);
}

ChartFrameRects LayoutChartFrame(int width, int height, int margin) {
    const PlotRect frame{margin, static_cast<int>(height * 0.03), static_cast<int>(width * 0.985),
                         static_cast<int>(height * 0.98)};
    return {frame, {frame.left + 10, frame.top + 2, frame.right - 10, frame.bottom - 2}};
}

PlotRect CurvePanelFrame(int width, int height) {
    return {static_cast<int>(width * 0.01), static_cast<int>(height * 0.03),
            static_cast<int>(width * 0.94), static_cast<int>(height * 0.98)};
}

}  // namespace vth
