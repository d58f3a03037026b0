// The decisions of device management: clamping while typing and what a confirmation does.
#include "settings/DeviceSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

using namespace vth;

namespace {

TEST(DeviceSettings, TypedIntervalPartsAreClampedToTheirLimits) {
    struct Case {
        IntervalPart part;
        const char* typed;
        std::optional<std::string> shown;  // nullopt: the text stays as typed
    };
    const Case cases[] = {
        {IntervalPart::Hours, "30", "24"},
        {IntervalPart::Hours, "25", "24"},
        {IntervalPart::Hours, "24", std::nullopt},
        {IntervalPart::Hours, "0", std::nullopt},
        {IntervalPart::Hours, "", std::nullopt},
        {IntervalPart::Hours, "99999999999999", "24"},
        {IntervalPart::Minutes, "75", "59"},
        {IntervalPart::Minutes, "60", "59"},
        {IntervalPart::Minutes, "59", std::nullopt},
        {IntervalPart::Minutes, "007", std::nullopt},
        {IntervalPart::Minutes, "0075", "59"},
        {IntervalPart::Seconds, "60", "59"},
        {IntervalPart::Seconds, "100", "59"},
        {IntervalPart::Seconds, "1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ClampedIntervalText(c.part, c.typed), c.shown);
    }
}

TEST(DeviceSettings, IntervalNumbersAreTheDigitsOrZero) {
    EXPECT_EQ(IntervalPartNumber(""), 0);
    EXPECT_EQ(IntervalPartNumber("12"), 12);
    EXPECT_EQ(IntervalPartNumber("0030"), 30);
    EXPECT_EQ(IntervalPartNumber("2147483647"), INT_MAX);
    EXPECT_EQ(IntervalPartNumber("2147483648"), INT_MAX);
    EXPECT_EQ(IntervalPartNumber("99999999999999999999999"), INT_MAX);
}

TEST(DeviceSettings, IntervalsCountInSecondsAndReadAsClockTexts) {
    EXPECT_EQ(IntervalSeconds({1, 0, 0}), 3600u);
    EXPECT_EQ(IntervalSeconds({0, 30, 0}), 1800u);
    EXPECT_EQ(IntervalSeconds({24, 59, 59}), 89999u);
    EXPECT_EQ(IntervalSeconds({0, 0, 0}), 0u);
    EXPECT_EQ(IntervalText({0, 30, 0}), "0:30:00");
    EXPECT_EQ(IntervalText({24, 5, 9}), "24:05:09");
}

TEST(DeviceSettings, ConfirmationActsOnlyOnWhatDiffers) {
    SysSettings s;  // normal 0:30:00, alarm 0:02:00, COM1
    struct Case {
        const char* what;
        DeviceSettingsValues values;
        std::optional<uint32_t> normal, alarm;
        std::optional<std::string> port;
    };
    const Case cases[] = {
        {"nothing changed", {{0, 30, 0}, {0, 2, 0}, "COM1"}, {}, {}, {}},
        {"normal 0:30:00 to 1:00:00", {{1, 0, 0}, {0, 2, 0}, "COM1"}, 3600u, {}, {}},
        {"normal seconds only", {{0, 30, 1}, {0, 2, 0}, "COM1"}, 1801u, {}, {}},
        {"alarm hours only", {{0, 30, 0}, {2, 2, 0}, "COM1"}, {}, 7320u, {}},
        {"alarm set to zero", {{0, 30, 0}, {0, 0, 0}, "COM1"}, {}, 0u, {}},
        {"port only", {{0, 30, 0}, {0, 2, 0}, "COM3"}, {}, {}, "COM3"},
        {"all three", {{0, 0, 10}, {0, 0, 5}, "/dev/ttyUSB0"}, 10u, 5u, "/dev/ttyUSB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceSettingsPlan plan = PlanDeviceSettings(s, c.values);
        EXPECT_EQ(plan.normalSeconds, c.normal);
        EXPECT_EQ(plan.alarmSeconds, c.alarm);
        EXPECT_EQ(plan.port, c.port);
        EXPECT_EQ(plan.empty(), !c.normal && !c.alarm && !c.port);
    }
}

// The comparison is with what the node last reported, not with the file's values.
TEST(DeviceSettings, ComparisonFollowsTheReportedIntervals) {
    SysSettings s;
    s.NormalInterval.hours = 1;
    s.NormalInterval.minutes = 0;
    s.AlarmInterval.seconds = 30;
    const DeviceSettingsValues opened = DeviceSettingsFromSettings(s);
    EXPECT_EQ(opened.normal, (IntervalValue{1, 0, 0}));
    EXPECT_EQ(opened.alarm, (IntervalValue{0, 2, 30}));
    EXPECT_EQ(opened.port, "COM1");
    EXPECT_TRUE(PlanDeviceSettings(s, opened).empty());
}

}  // namespace
