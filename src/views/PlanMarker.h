#pragma once

#include <string>

#include "common/PixelRect.h"
#include "link/PointTable.h"
#include "views/TileContent.h"

namespace vth::PlaneGraph {

// Drawing constants of the plan view, in the view's pixels.
namespace marker {
inline constexpr int kRadius = 5;
inline constexpr int kNameDy = 8;      // name 8 pixels below the centre
inline constexpr int kCharWidth = 4;   // ... and 4 pixels left per GBK byte
inline constexpr int kValuesDx = -45;  // values 45 pixels left
inline constexpr int kValuesDy = 27;   // ... and 27 pixels below the centre
inline constexpr int kMessageX = 10;
inline constexpr int kMessageY = 10;
inline constexpr double kFontPt = 12.0;  // "华文楷体"
inline constexpr const char* kFontFamily = "华文楷体";
inline constexpr Rgb kOnlineColour{0, 135, 200};
inline constexpr Rgb kOfflineColour{255, 255, 0};
inline constexpr Rgb kMessageColour{255, 0, 0};
}  // namespace marker

// Everything that varies on one point's marker, decided without drawing. Texts are
// placed by the top-left corner of their line.
struct PlanMarker {
    Rgb colour;        // circle, outline and name: online blue, otherwise yellow
    PixelRect circle;  // (x − 5, y − 5)–(x + 5, y + 5)
    std::string name;
    int nameX = 0;
    int nameY = 0;
    // Online with both values: "23.5℃," then "45.0%", each in the tiles' normal or
    // alarm colour by the point's limits, the second right after the first.
    bool showValues = false;
    std::string tempText;
    Rgb tempColour;
    std::string rhText;
    Rgb rhColour;
    int valuesX = 0;
    int valuesY = 0;
    // A communication fault is named where the values would be, in the alarm colour.
    bool showFault = false;
    std::string faultText;
    Rgb faultColour;
};

// The marker of a placed point, from its record as it is now (each live field read once).
PlanMarker MakePlanMarker(const MonitorPoint& point);

}  // namespace vth::PlaneGraph
