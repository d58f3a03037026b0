// A placed point's marker: where its circle and texts go and in which colours.
#include "views/PlanMarker.h"

#include <gtest/gtest.h>

using namespace vth;
using namespace vth::PlaneGraph;

namespace {

constexpr Rgb kBlue{0, 135, 200};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kAlarmRed{210, 0, 6};

// Point at (200, 150) with limits 0..50 °C and 20..80 %RH.
MonitorPoint placed(const char* name, int32_t state, float temp, float rh) {
    MonitorPoint p;
    p.Name = name;
    p.PlaneGraphNo = 1;
    p.PlaneGraphX = 200;
    p.PlaneGraphY = 150;
    p.TempWarnLow = 0.0f;
    p.TempWarnUp = 50.0f;
    p.RHWarnLow = 20.0f;
    p.RHWarnUp = 80.0f;
    p.LinkState = state;
    p.Temp = temp;
    p.RH = rh;
    return p;
}

}  // namespace

TEST(PlanMarker, GeometryFollowsThePlacementAndTheNameLength) {
    struct Case {
        const char* name;
        int x, y;
        int nameX;
    };
    const Case cases[] = {
        {"监测点1", 200, 150, 200 - 4 * 7},  // three characters of two bytes, one of one
        {"AB", 200, 150, 192},
        {"", 30, 40, 30},
        {"机房", 5, 5, -11},  // texts may start left of the view
    };
    for (const Case& c : cases) {
        MonitorPoint p = placed(c.name, kOnline, 23.5f, 45.0f);
        p.PlaneGraphX = c.x;
        p.PlaneGraphY = c.y;
        const PlanMarker m = MakePlanMarker(p);
        EXPECT_EQ(m.circle, (PixelRect{c.x - 5, c.y - 5, c.x + 5, c.y + 5})) << c.name;
        EXPECT_EQ(m.name, c.name);
        EXPECT_EQ(m.nameX, c.nameX) << c.name;
        EXPECT_EQ(m.nameY, c.y + 8) << c.name;
        EXPECT_EQ(m.valuesX, c.x - 45) << c.name;
        EXPECT_EQ(m.valuesY, c.y + 27) << c.name;
    }
}

TEST(PlanMarker, StateAndLimitsDecideTextsAndColours) {
    struct Case {
        const char* what;
        int32_t state;
        float temp, rh;
        Rgb colour;
        bool values;
        const char* tempText;
        Rgb tempColour;
        const char* rhText;
        Rgb rhColour;
        bool fault;
    };
    const Case cases[] = {
        {"online inside the limits", kOnline, 23.5f, 45.0f, kBlue, true, "23.5℃,", kBlue, "45.0%",
         kBlue, false},
        {"temperature at its upper limit", kOnline, 50.0f, 45.0f, kBlue, true, "50.0℃,", kAlarmRed,
         "45.0%", kBlue, false},
        {"humidity below its lower limit", kOnline, 23.5f, 12.0f, kBlue, true, "23.5℃,", kBlue,
         "12.0%", kAlarmRed, false},
        {"negative temperature at the lower limit", kOnline, 0.0f, 80.0f, kBlue, true, "0.0℃,",
         kAlarmRed, "80.0%", kAlarmRed, false},
        {"rounded to one decimal", kOnline, 23.46f, 45.04f, kBlue, true, "23.5℃,", kBlue, "45.0%",
         kBlue, false},
        {"online without a temperature", kOnline, kNoValue, 45.0f, kBlue, false, "", {}, "", {},
         false},
        {"online without a humidity", kOnline, 23.5f, kNoValue, kBlue, false, "", {}, "", {},
         false},
        {"not polled yet", kNotPolled, 23.5f, 45.0f, kYellow, false, "", {}, "", {}, false},
        {"communication fault", kCommFault, kNoValue, kNoValue, kYellow, false, "", {}, "", {},
         true},
    };
    for (const Case& c : cases) {
        const PlanMarker m = MakePlanMarker(placed("监测点1", c.state, c.temp, c.rh));
        EXPECT_EQ(m.colour, c.colour) << c.what;
        EXPECT_EQ(m.showValues, c.values) << c.what;
        EXPECT_EQ(m.tempText, c.tempText) << c.what;
        EXPECT_EQ(m.rhText, c.rhText) << c.what;
        if (c.values) {
            EXPECT_EQ(m.tempColour, c.tempColour) << c.what;
            EXPECT_EQ(m.rhColour, c.rhColour) << c.what;
        }
        EXPECT_EQ(m.showFault, c.fault) << c.what;
        if (c.fault) {
            EXPECT_EQ(m.faultText, "通信连接故障！") << c.what;
            EXPECT_EQ(m.faultColour, kAlarmRed) << c.what;
        } else {
            EXPECT_EQ(m.faultText, "") << c.what;
        }
    }
}

TEST(PlanMarker, TheTwoValueTextsReadAsOneLine) {
    const PlanMarker m = MakePlanMarker(placed("监测点1", kOnline, 23.5f, 45.0f));
    EXPECT_EQ(m.tempText + m.rhText, "23.5℃,45.0%");
}
