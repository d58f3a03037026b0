#include "views/TileContent.h"

#include <gtest/gtest.h>

using namespace vth;

namespace {

// An online point with limits 0..50 °C and 20..80 %RH reading 25 °C / 50 %RH.
TileReading online(float temp, float rh) {
    TileReading r;
    r.name = "测点";
    r.temp = temp;
    r.rh = rh;
    r.tempLow = 0.0f;
    r.tempUp = 50.0f;
    r.rhLow = 20.0f;
    r.rhUp = 80.0f;
    r.linkState = kOnline;
    return r;
}

struct ValueCase {
    const char* what;
    float temp, rh;
    const char* tempText;
    Rgb tempColour;
    const char* rhText;
    Rgb rhColour;
};

TEST(TileContent, ValueTextsAndColours) {
    using tile::kAlarm;
    using tile::kNormal;
    const ValueCase cases[] = {
        {"inside", 25.0f, 50.0f, "25.0", kNormal, "50.0", kNormal},
        {"at the upper limits", 50.0f, 80.0f, "50.0", kAlarm, "80.0", kAlarm},
        {"at the lower limits", 0.0f, 20.0f, "0.0", kAlarm, "20.0", kAlarm},
        {"just inside", 49.9f, 20.1f, "49.9", kNormal, "20.1", kNormal},
        {"beyond the limits", 60.0f, 10.0f, "60.0", kAlarm, "10.0", kAlarm},
        {"out of the temperature range", 130.0f, 50.0f, "----", kAlarm, "50.0", kNormal},
        {"range ends", 125.0f, 100.0f, "125.0", kAlarm, "100.0", kAlarm},
        {"below the ranges", -40.5f, -0.5f, "----", kAlarm, "----", kAlarm},
        {"negative inside the range", -40.0f, 0.0f, "-40.0", kAlarm, "0.0", kAlarm},
        {"rounding to one decimal", 23.46f, 55.55f, "23.5", kNormal, "55.5", kNormal},
    };
    for (const ValueCase& c : cases) {
        const TileContent t = MakeTileContent(online(c.temp, c.rh), true);
        ASSERT_TRUE(t.showValues) << c.what;
        EXPECT_EQ(t.tempText, c.tempText) << c.what;
        EXPECT_EQ(t.tempColour, c.tempColour) << c.what;
        EXPECT_EQ(t.rhText, c.rhText) << c.what;
        EXPECT_EQ(t.rhColour, c.rhColour) << c.what;
        EXPECT_FALSE(t.showFault) << c.what;
    }
}

TEST(TileContent, LimitsDecideAloneWhateverTheirOrder) {
    TileReading r = online(25.0f, 50.0f);
    r.tempLow = 30.0f;  // crossed limits: nothing lies strictly between them
    r.tempUp = 10.0f;
    EXPECT_EQ(MakeTileContent(r, true).tempColour, tile::kAlarm);
}

TEST(TileContent, ValuesOnlyWhenOnlineWithBothReadings) {
    struct StateCase {
        int32_t state;
        float temp, rh;
        bool values, fault;
    };
    for (const StateCase c : {StateCase{kOnline, 25.0f, 50.0f, true, false},
                              StateCase{kOnline, kNoValue, 50.0f, false, false},
                              StateCase{kOnline, 25.0f, kNoValue, false, false},
                              StateCase{kNotPolled, 25.0f, 50.0f, false, false},
                              StateCase{kCommFault, 25.0f, 50.0f, false, true}}) {
        TileReading r = online(c.temp, c.rh);
        r.linkState = c.state;
        const TileContent t = MakeTileContent(r, true);
        EXPECT_EQ(t.showValues, c.values) << "state " << c.state << " temp " << c.temp;
        EXPECT_EQ(t.showFault, c.fault) << "state " << c.state;
        if (!c.values) {
            EXPECT_TRUE(t.tempText.empty());
            EXPECT_TRUE(t.rhText.empty());
        }
    }
}

TEST(TileContent, WithoutAPointTheTileSaysSoAndShowsTheFaultLine) {
    // Whatever the reading, a tile without a point has no values.
    const TileContent t = MakeTileContent(online(25.0f, 50.0f), false);
    EXPECT_EQ(t.title, "无设备连接");
    EXPECT_EQ(t.titleX, 80 - 4 * 10);
    EXPECT_FALSE(t.showValues);
    EXPECT_TRUE(t.showFault);
}

TEST(TileContent, TitlePositionFollowsTheGbkLength) {
    struct TitleCase {
        const char* name;
        int x;
    };
    for (const TitleCase c :
         {TitleCase{"一二三四五六七八九十一", 2},  // 22 bytes
          TitleCase{"一二三四五六七八九十", 0},    // 20 bytes: still the centring rule
          TitleCase{"一二三四", 48},               // 8 bytes
          TitleCase{"监测点1", 80 - 4 * 7}, TitleCase{"Room 101", 48}, TitleCase{"", 80}}) {
        TileReading r = online(25.0f, 50.0f);
        r.name = c.name;
        const TileContent t = MakeTileContent(r, true);
        EXPECT_EQ(t.title, c.name);
        EXPECT_EQ(t.titleX, c.x) << c.name;
    }
}

TEST(TileContent, ReadingOfCopiesThePointRecord) {
    MonitorPoint p;
    p.Name = "库房";
    p.Temp = 12.5f;
    p.RH = 40.0f;
    p.TempWarnUp = 12.5f;
    p.TempWarnLow = 2.0f;
    p.RHWarnUp = 90.0f;
    p.RHWarnLow = 10.0f;
    p.LinkState = kOnline;
    const TileContent t = MakeTileContent(ReadingOf(p), true);
    EXPECT_EQ(t.title, "库房");
    EXPECT_EQ(t.tempText, "12.5");
    EXPECT_EQ(t.tempColour, tile::kAlarm);
    EXPECT_EQ(t.rhColour, tile::kNormal);
}

TEST(TileContent, APointThatWillNeverAlarmIsMarkedOnlyWhileLiveAlarmsAreOn) {
    struct Case {
        const char* what;
        bool liveAlarms;
        int32_t warnSwitch;
        int32_t linkState;
        bool hasPoint;
        bool marked;
    };
    const Case cases[] = {
        {"switch off, live alarms on", true, 0, kOnline, true, true},
        {"switch off, live alarms on, link down", true, 0, kCommFault, true, true},
        {"switch off, live alarms off: the tile as before", false, 0, kOnline, true, false},
        {"switch on", true, 1, kOnline, true, false},
        {"any switch value but 0 is on", true, 2, kOnline, true, false},
        {"no point on the tile", true, 0, kOnline, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorPoint p;
        p.Temp = 25.0f;
        p.RH = 50.0f;
        p.WarnSwitch = c.warnSwitch;
        p.LinkState = c.linkState;
        const TileContent t = MakeTileContent(ReadingOf(p, c.liveAlarms), c.hasPoint);
        EXPECT_EQ(t.showAlarmOff, c.marked);
        EXPECT_EQ(t.showFault, c.hasPoint ? c.linkState == kCommFault : true);
    }
    EXPECT_FALSE(ReadingOf(MonitorPoint{}).alarmOff) << "live alarms are off unless said";
}

TEST(TileContent, GbkLengthCountsDoubleBytesForChinese) {
    EXPECT_EQ(GbkLength("abc"), 3);
    EXPECT_EQ(GbkLength("温度"), 4);
    EXPECT_EQ(GbkLength("℃"), 2);
    EXPECT_EQ(GbkLength("\xF0\x9F\x98\x80"), 2);  // no GBK form: counted as one wide character
}

}  // namespace
