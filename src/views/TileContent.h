#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/PointTable.h"

namespace vth {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The tile's fixed drawing on its 160 × 120 canvas; the canvas is then stretched onto
// the tile, so every tile looks the same at any size.
namespace tile {
inline constexpr int kCanvasWidth = 160;
inline constexpr int kCanvasHeight = 120;
inline constexpr Rgb kBack{227, 227, 227};
inline constexpr Rgb kTitleBar{0, 135, 200};
inline constexpr Rgb kFooter{227, 227, 227};
inline constexpr Rgb kTitleText{225, 255, 255};
inline constexpr Rgb kLabelText{1, 1, 1};
inline constexpr Rgb kFaultText{0, 0, 0};
inline constexpr Rgb kNormal{0, 135, 200};
inline constexpr Rgb kAlarm{210, 0, 6};
// Title bar (16,0)-(144,24) with 15 × 15 corners, footer band (0,96)-(160,120).
inline constexpr int kTitleLeft = 16, kTitleTop = 0, kTitleRight = 144, kTitleBottom = 24;
inline constexpr int kFooterTop = 96;
inline constexpr int kTitleY = 3;
inline constexpr int kTempY = 35;
inline constexpr int kRhY = 65;
inline constexpr int kLabelX = 10;
inline constexpr int kUnitX = 130;
inline constexpr int kValueX = 72;
inline constexpr int kFaultX = 30;
inline constexpr int kFaultY = 99;
// Font sizes in points.
inline constexpr double kTitlePt = 12.0;
inline constexpr double kLabelPt = 15.0;
inline constexpr double kValuePt = 15.0;
inline constexpr double kFaultPt = 10.5;
inline constexpr const char* kNoDevice = "无设备连接";
inline constexpr const char* kFaultLine = "通信连接故障！";
inline constexpr const char* kNoText = "----";
// The mark of a point whose alarm switch is off while live alarms are on, right in the
// footer beside the fault line.
inline constexpr const char* kAlarmOffMark = "报警关";
inline constexpr int kAlarmOffX = 129;
inline constexpr int kAlarmOffY = 101;
inline constexpr double kAlarmOffPt = 7.5;
}  // namespace tile

// What a tile reads from its point record while painting.
struct TileReading {
    std::string name;
    float temp = kNoValue;
    float rh = kNoValue;
    float tempUp = 100.0f;
    float tempLow = -200.0f;
    float rhUp = 100.0f;
    float rhLow = -200.0f;
    int32_t linkState = kCommFault;
    bool alarmOff = false;  // live alarms on and the point's WarnSwitch off
};

// A tile without a point reads as: no values, limits −200..100, communication fault.
TileReading NoPointReading();
// `liveAlarms`: "启用实时报警" is on, so a point that will never alarm says so.
TileReading ReadingOf(const MonitorPoint& point, bool liveAlarms = false);

// Everything that varies on a tile, decided without drawing.
struct TileContent {
    std::string title;
    int titleX = 0;
    bool showValues = false;
    std::string tempText;
    Rgb tempColour;
    std::string rhText;
    Rgb rhColour;
    bool showFault = false;
    bool showAlarmOff = false;
};

// `hasPoint` false draws "无设备连接" over the no-point reading.
TileContent MakeTileContent(const TileReading& reading, bool hasPoint);

// Length of the text in the GBK code page (a character without a GBK form counts 2).
int GbkLength(std::string_view utf8);

}  // namespace vth
