#include "views/PlanPageLayout.h"

namespace vth::PlaneGraph {

PixelRect PlanFrameRect(int w, int h) {
    return {static_cast<int>(w * 0.01), static_cast<int>(h * 0.03), static_cast<int>(w * 0.985),
            static_cast<int>(h * 0.98)};
}

PixelRect PlanViewRect(const PixelRect& frame) {
    return {frame.left + kViewInset, frame.top + kViewInset, frame.right - kViewInset,
            frame.bottom - kViewInset};
}

ViewPoint MenuPointInView(int pageX, int pageY, const PixelRect& frame) {
    return {pageX - frame.left - kViewInset, pageY - frame.top - kViewInset};
}

bool CanPlaceAt(const ViewPoint& p) {
    return p.x > 0 && p.y > 0;
}

}  // namespace vth::PlaneGraph
