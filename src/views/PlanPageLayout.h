#pragma once

#include "common/PixelRect.h"

namespace vth::PlaneGraph {

inline constexpr int kFrameCornerDiameter = 10;
inline constexpr int kFramePenWidth = 3;
inline constexpr int kViewInset = 2;

// The page's frame in its client area of w × h: 1 % and 3 % in from the left and top,
// out to 98.5 % and 98 % (each truncated to whole pixels).
PixelRect PlanFrameRect(int w, int h);
// The plan view: the frame shrunk by 2 pixels on every side.
PixelRect PlanViewRect(const PixelRect& frame);

struct ViewPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ViewPoint&) const = default;
};
// A press on the page in the plan view's client coordinates.
ViewPoint MenuPointInView(int pageX, int pageY, const PixelRect& frame);
// A point is placed only where both coordinates are above 0 (never on the view's very
// top or left edge).
bool CanPlaceAt(const ViewPoint& p);

}  // namespace vth::PlaneGraph
