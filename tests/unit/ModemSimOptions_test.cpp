#include <gtest/gtest.h>

#include "ModemSimOptions.h"

using namespace vth;

TEST(ModemSimOptions, ParsesFlagsAndRefusesBadOnes) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string link;
        std::string log;
        std::optional<int> refusal;
        bool silent;
    };
    const Case cases[] = {
        {{}, true, "", "", std::nullopt, false},
        {{"--link", "/tmp/m", "--log", "/tmp/l", "--refuse", "500", "--silent"},
         true,
         "/tmp/m",
         "/tmp/l",
         500,
         true},
        {{"--refuse", "0"}, true, "", "", 0, false},
        {{"--refuse", "65536"}, false, "", "", std::nullopt, false},
        {{"--refuse", "-1"}, false, "", "", std::nullopt, false},
        {{"--refuse", "5x"}, false, "", "", std::nullopt, false},
        {{"--link"}, false, "", "", std::nullopt, false},
        {{"--link", ""}, false, "", "", std::nullopt, false},
        {{"--device", "/dev/ttyUSB0", "--link", "/tmp/m"}, false, "", "", std::nullopt, false},
        {{"--baud", "9600"}, false, "", "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        std::string error;
        const auto o = parseModemSimOptions(c.args, error);
        ASSERT_EQ(o.has_value(), c.ok);
        if (!o) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o->linkPath, c.link);
        EXPECT_EQ(o->logPath, c.log);
        EXPECT_EQ(o->refusal, c.refusal);
        EXPECT_EQ(o->silent, c.silent);
    }
}

TEST(ModemSimOptions, ALogLineIsOneMessageWhateverItsText) {
    EXPECT_EQ(modemSimLogLine("+8613800138000", "温度过高"), "SMS +8613800138000 温度过高");
    EXPECT_EQ(modemSimLogLine("10086", "a\nb\\c\rd"), "SMS 10086 a\\nb\\\\c\\rd");
}
