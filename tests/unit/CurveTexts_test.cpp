#include "views/CurveTexts.h"

#include <gtest/gtest.h>

using namespace vth;
using RealtimeCurve::LineStatistics;

TEST(CurveTexts, TemperatureAndHumidityInOneText) {
    const struct {
        double t;
        double h;
        const char* want;
    } cases[] = {
        {23.44, 56.75, "23.4℃ ， 56.8%"},
        {5.0, 7.0, " 5.0℃ ，  7.0%"},  // at least four characters each
        {-12.25, 100.0, "-12.2℃ ， 100.0%"},
        {-99.9, 0.0, "-99.9℃ ，  0.0%"},
        {-100.0, 50.0, ""},  // either value missing: no text
        {20.0, -100.0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StatisticsText(c.t, c.h), c.want) << c.t << " " << c.h;
}

TEST(CurveTexts, StatisticsTextsPairTheLines) {
    const LineStatistics t{18.0, 26.5, 22.25};
    const LineStatistics h{40.0, 70.0, 55.0};
    EXPECT_EQ(MakeStatTexts(t, h),
              (CurveStatTexts{"18.0℃ ， 40.0%", "26.5℃ ， 70.0%", "22.2℃ ， 55.0%"}));
    // A line that is hidden or empty empties all three.
    EXPECT_EQ(MakeStatTexts(t, LineStatistics{}), CurveStatTexts{});
    EXPECT_EQ(MakeStatTexts(LineStatistics{}, h), CurveStatTexts{});
}

TEST(CurveTexts, AxisLimitsNeedTheUpperAboveTheLower) {
    EXPECT_TRUE(AxisLimitsValid(10, 30));
    EXPECT_FALSE(AxisLimitsValid(30, 10));
    EXPECT_FALSE(AxisLimitsValid(20, 20));
    EXPECT_TRUE(AxisLimitsValid(-0.2, -0.1));
}
