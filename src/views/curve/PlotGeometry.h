#pragma once

#include <cstdint>

#include "common/PixelRect.h"

// The chart control's plain values: rectangles and points in the control's client
// coordinates, colours, pen styles. Nothing here needs a window system.
namespace vth::RealtimeCurve {

using PlotRect = PixelRect;

struct PlotPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PlotPoint&) const = default;
};

struct CurveColour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const CurveColour&) const = default;
};

// Line styles by their stored numbers.
enum PenStyle : int32_t { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3 };

inline constexpr CurveColour kTemperatureColour{210, 0, 6};
inline constexpr CurveColour kHumidityColour{6, 168, 83};
inline constexpr CurveColour kPageBack{229, 229, 229};
inline constexpr CurveColour kPageBorder{51, 110, 143};
inline constexpr CurveColour kBlack{0, 0, 0};

// Statistics of an empty or hidden line; owners read it as "no value".
inline constexpr double kNoStatistic = -100.0;

}  // namespace vth::RealtimeCurve
