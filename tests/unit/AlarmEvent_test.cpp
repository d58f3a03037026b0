#include "alarm/AlarmEvent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace vth;

namespace {

MonitorPoint pointWithLimits(float tLow, float tUp, float hLow, float hUp) {
    MonitorPoint p;
    p.TempWarnLow = tLow;
    p.TempWarnUp = tUp;
    p.RHWarnLow = hLow;
    p.RHWarnUp = hUp;
    return p;
}

}  // namespace

TEST(CheckLimits, LimitsCountAsOver) {
    struct Case {
        float tLow, tUp, hLow, hUp, t, h;
        int32_t tempOver, rhOver;
    };
    const std::vector<Case> cases = {
        {10.0f, 35.0f, 20.0f, 80.0f, 35.0f, 50.0f, 1, 0},
        {10.0f, 35.0f, 20.0f, 80.0f, 10.0f, 50.0f, 1, 0},
        {10.0f, 35.0f, 20.0f, 80.0f, 34.9f, 50.0f, 0, 0},
        {10.0f, 35.0f, 20.0f, 80.0f, 10.1f, 50.0f, 0, 0},
        {10.0f, 35.0f, 20.0f, 100.0f, 20.0f, 100.0f, 0, 1},
        {10.0f, 35.0f, 20.0f, 80.0f, 20.0f, 20.0f, 0, 1},
        {10.0f, 35.0f, 20.0f, 80.0f, 20.0f, 20.1f, 0, 0},
        // A lower limit above the upper one puts every value over.
        {30.0f, 20.0f, 20.0f, 80.0f, 25.0f, 50.0f, 1, 0},
        {30.0f, 20.0f, 20.0f, 80.0f, -40.0f, 50.0f, 1, 0},
        {30.0f, 20.0f, 20.0f, 80.0f, 125.0f, 50.0f, 1, 0},
    };
    for (const Case& c : cases) {
        MonitorPoint p = pointWithLimits(c.tLow, c.tUp, c.hLow, c.hUp);
        int32_t tempOver = -1, rhOver = -1;
        p.CheckLimits(c.t, c.h, tempOver, rhOver);
        EXPECT_EQ(tempOver, c.tempOver) << "t=" << c.t << " limits " << c.tLow << "/" << c.tUp;
        EXPECT_EQ(rhOver, c.rhOver) << "h=" << c.h << " limits " << c.hLow << "/" << c.hUp;
    }
}

TEST(MakeAlarmEvent, TextsOfEveryCombination) {
    struct Case {
        float tLow, tUp, hLow, hUp, t, h;
        const char* event;  // nullptr: no event
        const char* deviation;
    };
    const std::vector<Case> cases = {
        {10, 30, 20, 80, 31.5f, 50.0f, "温度上限报警", "1.5/Normal"},
        {10, 30, 20, 80, 8.0f, 85.0f, "温度下限/湿度上限报警", "-2.0/5.0"},
        {10, 30, 20, 80, 30.0f, 20.0f, "温度上限/湿度下限报警", "0.0/0.0"},
        {10, 30, 20, 80, 20.0f, 50.0f, nullptr, nullptr},
        {10, 30, 20, 80, 5.0f, 50.0f, "温度下限报警", "-5.0/Normal"},
        {10, 30, 20, 80, 10.0f, 50.0f, "温度下限报警", "0.0/Normal"},
        {10, 30, 20, 80, 20.0f, 15.5f, "湿度下限报警", "Normal/-4.5"},
        {10, 30, 20, 80, 20.0f, 90.2f, "湿度上限报警", "Normal/10.2"},
        {10, 30, 20, 80, -5.5f, 3.0f, "温度下限/湿度下限报警", "-15.5/-17.0"},
        {10, 30, 20, 80, 10.0f, 80.0f, "温度下限/湿度上限报警", "0.0/0.0"},
        {10, 30, 20, 80, 35.0f, 95.0f, "温度上限/湿度上限报警", "5.0/15.0"},
        // Both conditions of one quantity (lower limit not below the upper one), with
        // and without a third: always the upper/upper text against the upper limits.
        {30, 20, 20, 80, 25.0f, 50.0f, "温度上限/湿度上限报警", "5.0/-30.0"},
        {30, 20, 20, 80, 25.0f, 15.0f, "温度上限/湿度上限报警", "5.0/-65.0"},
        {10, 30, 90, 10, 20.0f, 50.0f, "温度上限/湿度上限报警", "-10.0/40.0"},
        {30, 20, 90, 10, 25.0f, 50.0f, "温度上限/湿度上限报警", "5.0/40.0"},
    };
    for (const Case& c : cases) {
        MonitorPoint p = pointWithLimits(c.tLow, c.tUp, c.hLow, c.hUp);
        auto e = MakeAlarmEvent(p, c.t, c.h);
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " h=" << c.h);
        if (!c.event) {
            EXPECT_FALSE(e.has_value());
            continue;
        }
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->event, c.event);
        EXPECT_EQ(e->deviation, c.deviation);
    }
}

// The event is CheckLimits split by side: an event exactly when a value is over.
TEST(MakeAlarmEvent, PresentExactlyWhenCheckLimitsSaysOver) {
    const MonitorPoint p = pointWithLimits(10.0f, 30.0f, 20.0f, 80.0f);
    for (int ti = -20; ti <= 45; ++ti) {
        for (int hi = 0; hi <= 100; hi += 5) {
            const float t = static_cast<float>(ti);
            const float h = static_cast<float>(hi);
            int32_t tempOver = 0, rhOver = 0;
            p.CheckLimits(t, h, tempOver, rhOver);
            EXPECT_EQ(MakeAlarmEvent(p, t, h).has_value(), tempOver || rhOver)
                << "t=" << t << " h=" << h;
        }
    }
}
