#include "link/PointUpdates.h"

#include <gtest/gtest.h>

using namespace vth;

TEST(PointUpdates, FaultLimitCountsEveryUnansweredRead) {
    MonitorPoint p;
    applyRealtimeReply(p, 21.5f, 40.0f);
    for (int i = 1; i <= 20; ++i) {
        applyUnansweredRead(p, 20);
        EXPECT_EQ(p.LinkState, kOnline) << i;
        EXPECT_FLOAT_EQ(p.Temp, 21.5f) << i;
    }
    applyUnansweredRead(p, 20);  // the 21st
    EXPECT_EQ(p.LinkState, kCommFault);
    EXPECT_EQ(p.Temp, kNoValue);
    EXPECT_EQ(p.RH, kNoValue);
    applyRealtimeReply(p, 22.0f, 41.0f);
    EXPECT_EQ(p.LinkState, kOnline);
    EXPECT_EQ(p.FailCount, 0u);
}

TEST(PointUpdates, FaultStateByLimitAndHistory) {
    const struct {
        const char* what;
        bool answeredBefore;
        int32_t limit;
        int32_t wantState;
    } cases[] = {
        {"never answered, first miss", false, 20, kCommFault},
        {"limit 0, first miss", true, 0, kCommFault},
        {"negative limit", true, -5, kCommFault},
        {"answered, first miss", true, 20, kOnline},
    };
    for (const auto& c : cases) {
        MonitorPoint p;
        if (c.answeredBefore)
            applyRealtimeReply(p, 10.0f, 50.0f);
        applyUnansweredRead(p, c.limit);
        EXPECT_EQ(p.LinkState, c.wantState) << c.what;
        EXPECT_EQ(p.FailCount, 1u) << c.what;
        if (!c.answeredBefore) {
            EXPECT_EQ(p.Temp, kNoValue) << c.what;
        }
    }
}

TEST(PointUpdates, CheckLimitsTreatsEqualAsOver) {
    MonitorPoint p;
    p.TempWarnUp = 35.0f;
    p.TempWarnLow = 10.0f;
    p.RHWarnUp = 100.0f;
    p.RHWarnLow = 0.0f;
    const struct {
        float t, h;
        int32_t tOver, hOver;
    } cases[] = {{35.0f, 50.0f, 1, 0}, {10.0f, 50.0f, 1, 0}, {34.9f, 50.0f, 0, 0},
                 {10.1f, 100.0f, 0, 1}, {20.0f, 0.0f, 0, 1}};
    for (const auto& c : cases) {
        int32_t t = -1, h = -1;
        p.CheckLimits(c.t, c.h, t, h);
        EXPECT_EQ(t, c.tOver) << c.t;
        EXPECT_EQ(h, c.hOver) << c.h;
    }
    p.TempWarnLow = 30.0f;
    p.TempWarnUp = 20.0f;
    int32_t t, h;
    p.CheckLimits(25.0f, 50.0f, t, h);
    EXPECT_EQ(t, 1);  // crossed limits: everything is over
}
