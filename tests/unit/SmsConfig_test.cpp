#include <gtest/gtest.h>

#include "alarm/SmsConfig.h"

using namespace vth;

namespace {

SysSettings withPhones() {
    SysSettings s;
    s.LiveAlarmEnabled = 1;
    s.SmsEnabled = 1;
    s.PhoneEnabled[0] = 1;
    s.PhoneNumber[0] = " 13800138000 ";
    s.PhoneEnabled[1] = 0;  // off: left out
    s.PhoneNumber[1] = "13900139000";
    s.PhoneEnabled[2] = 1;  // on but blank: left out
    s.PhoneNumber[2] = "   ";
    s.PhoneEnabled[4] = 1;
    s.PhoneNumber[4] = "+8613700137000";
    s.SmsPort = "/dev/ttyUSB1";
    s.SmsCentre = "+8613800100500";
    s.MonitorName = "冷库监测";
    return s;
}

}  // namespace

TEST(SmsConfig, TakesTheEnabledNumbersAndSendsOnlyWithLiveAlarmsAndMessagesOn) {
    const SmsConfig c = SmsConfigOf(withPhones());
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.numbers, (std::vector<std::string>{"13800138000", "+8613700137000"}));
    EXPECT_EQ(c.port, "/dev/ttyUSB1");
    EXPECT_EQ(c.centre, "+8613800100500");
    EXPECT_EQ(c.station, "冷库监测");

    struct Case {
        const char* what;
        void (*change)(SysSettings&);
    };
    const Case off[] = {
        {"live alarms off", [](SysSettings& s) { s.LiveAlarmEnabled = 0; }},
        {"text messages off", [](SysSettings& s) { s.SmsEnabled = 0; }},
        {"no phone on", [](SysSettings& s) { s.PhoneEnabled[0] = s.PhoneEnabled[4] = 0; }},
    };
    for (const Case& c : off) {
        SCOPED_TRACE(c.what);
        SysSettings s = withPhones();
        c.change(s);
        EXPECT_FALSE(SmsConfigOf(s).enabled);
    }
}

TEST(SmsConfig, AStationUpgradedWithItsOldSettingsSendsNothing) {
    // Phones stored long ago, text messages on by default, and no key for live alarms.
    SysSettings s;
    s.PhoneEnabled[0] = 1;
    s.PhoneNumber[0] = "13800138000";
    const SmsConfig c = SmsConfigOf(s);
    EXPECT_EQ(c.numbers, std::vector<std::string>{"13800138000"});
    EXPECT_FALSE(c.enabled);
}
