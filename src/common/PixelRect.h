#pragma once

namespace vth {

// A rectangle in pixels, right and bottom exclusive as the window system's rectangles are.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

}  // namespace vth
