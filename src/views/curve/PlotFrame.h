#pragma once

#include <string>
#include <vector>

#include "views/curve/PlotGeometry.h"

namespace vth::RealtimeCurve {

// Where the control's parts go in a client rectangle, and what one pixel is worth on
// each axis.
struct PlotLayout {
    PlotRect client;
    PlotRect plot;
    PlotRect title;
    PlotRect legend;
    double timeUnitsPerPixel = 0.01;
    double leftUnitsPerPixel = 1.0;
    double rightUnitsPerPixel = 1.0;
};

enum class LabelAlign { Left, Centre, Right };

struct PlotLabel {
    std::string text;
    double value = 0.0;  // what the text says, before formatting
    PlotRect box;
    LabelAlign align = LabelAlign::Left;
    bool centredVertically = false;  // else top-aligned
    CurveColour colour;
};

struct LegendEntry {
    int series = 0;
    PlotPoint lineFrom;
    PlotPoint lineTo;
    PlotRect textBox;
};

// Consecutive samples joined by straight segments; a gap in the readings starts a new
// polyline.
struct PlotPolyline {
    int series = 0;
    std::vector<PlotPoint> points;
};

enum class AxisId { Time = 0, Left = 1, Right = 2 };

struct PlotAxisLine {
    AxisId axis = AxisId::Time;
    PlotPoint from;
    PlotPoint to;
};

// Everything one paint draws, in drawing order, already in pixels. The window side
// only turns it into pen strokes and texts.
struct PlotFrame {
    PlotLayout layout;
    std::vector<int> gridX;  // vertical grid lines
    std::vector<int> gridY;  // horizontal grid lines
    std::vector<LegendEntry> legend;
    std::vector<PlotPolyline> lines;  // clipped to the plot when drawn
    std::vector<PlotAxisLine> axes;
    std::vector<PlotLabel> timeLabels;
    std::vector<PlotLabel> leftLabels;
    std::vector<PlotLabel> rightLabels;
    std::vector<PlotLabel> unitLabels;
};

}  // namespace vth::RealtimeCurve
