#include <gtest/gtest.h>

#include "alarm/SmsTestResult.h"

using namespace vth;

TEST(SmsTestResult, TheAnswerLineNamesThePortTheOutcomeAndTheModemsWords) {
    using S = ModemReply::Status;
    struct Case {
        SmsTestResult result;
        const char* text;
    };
    const Case cases[] = {
        {{"COM2", "", {S::Ok, -1, "+CMGS: 12 OK"}}, "COM2：发送成功（+CMGS: 12 OK）"},
        {{"COM2", "", {S::Refused, 500, "+CMS ERROR: 500"}},
         "COM2：短信猫拒绝发送（+CMS ERROR: 500）"},
        {{"COM2", "", {S::NoAnswer, -1, ""}}, "COM2：短信猫无应答"},
        {{"COM2", "", {S::NoAnswer, -1, "AT+CMGF=0: 短信猫无应答"}},
         "COM2：AT+CMGF=0: 短信猫无应答"},
        {{"/dev/ttyUSB3", "", {S::PortFailed, -1, "/dev/ttyUSB3: No such file or directory"}},
         "/dev/ttyUSB3：无法打开短信端口（/dev/ttyUSB3: No such file or directory）"},
        {{"COM2", "", {S::Interrupted, -1, ""}}, "COM2：发送已中断"},
        {{"COM2", kBadNumberText, {S::Refused, -1, kBadNumberText}}, kBadNumberText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SmsTestAnswerText(c.result), c.text);
    }
}

TEST(SmsTestResult, NumberAndTextAreAskedForBeforeAnythingIsSent) {
    EXPECT_EQ(SmsTestInputError("", "测试"), kNoTestNumberText);
    EXPECT_EQ(SmsTestInputError("  ", "测试"), kNoTestNumberText);
    EXPECT_EQ(SmsTestInputError("13800138000", ""), kNoTestTextText);
    EXPECT_EQ(SmsTestInputError("13800138000", " "), "");
    EXPECT_EQ(SmsTestInputError("13800138000", "测试"), "");
}
