#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/Relaxed.h"

namespace vth {

inline constexpr float kNoValue = -100.0f;
inline constexpr int kMaxPoints = 255;

enum LinkStateValue : int32_t { kNotPolled = 0, kCommFault = 1, kOnline = 2 };

// One monitoring point. The link threads write the live fields and the node-mirrored
// settings while the window thread paints them, so every such field is a Relaxed word;
// `Name` is only touched on the window thread.
struct MonitorPoint {
    Relaxed<uint8_t> Id{0};
    std::string Name;
    Relaxed<float> Temp{kNoValue};
    Relaxed<float> RH{kNoValue};
    Relaxed<float> TempWarnUp{100.0f};
    Relaxed<float> TempWarnLow{0.0f};
    Relaxed<float> RHWarnUp{100.0f};
    Relaxed<float> RHWarnLow{0.0f};
    Relaxed<float> TempDValue{0.0f};
    Relaxed<float> RHDValue{0.0f};
    Relaxed<int32_t> WarnSwitch{1};
    Relaxed<int32_t> LinkState{kNotPolled};
    Relaxed<float> LastTemp{kNoValue};
    Relaxed<float> LastRH{kNoValue};
    Relaxed<uint32_t> FailCount{0};
    Relaxed<uint8_t> PlaneGraphNo{0};
    Relaxed<int32_t> PlaneGraphX{0};
    Relaxed<int32_t> PlaneGraphY{0};
    // The tile that shows the record (index 0..19), -1 for none; repaints go to it.
    Relaxed<int32_t> TileWnd{-1};

    // A value equal to a limit is over; the two limits are not compared with each other.
    void CheckLimits(float temperature, float humidity, int32_t& tempOver,
                     int32_t& rhOver) const {
        tempOver = (temperature >= TempWarnUp || temperature <= TempWarnLow) ? 1 : 0;
        rhOver = (humidity >= RHWarnUp || humidity <= RHWarnLow) ? 1 : 0;
    }
};

// The record of point ID n is element n − 1. CurPointIndex is the index of the node the
// link serves; only the identification reply changes it.
struct PointTable {
    std::array<MonitorPoint, kMaxPoints> points{};
    Relaxed<uint8_t> CurPointIndex{0};

    MonitorPoint& operator[](std::size_t i) { return points[i]; }
    const MonitorPoint& operator[](std::size_t i) const { return points[i]; }
    MonitorPoint& current() { return points[CurPointIndex.load()]; }
};

}  // namespace vth
