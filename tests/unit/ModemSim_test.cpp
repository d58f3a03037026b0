#include <gtest/gtest.h>

#include "ModemSim.h"
#include "alarm/SmsPdu.h"

using namespace vth;

namespace {

// What the modem answers to one command line (echo off unless the test leaves it on).
std::string say(ModemSim& m, const std::string& bytes) {
    return m.feed(bytes);
}

ModemSim readyModem() {
    ModemSim m;
    say(m, "ATE0\r");
    say(m, "AT+CMGF=0\r");
    return m;
}

std::string send(ModemSim& m, const SmsPdu& pdu) {
    const std::string prompt = say(m, "AT+CMGS=" + std::to_string(pdu.tpduLength) + "\r");
    if (prompt != "\r\n> ")
        return prompt;
    return say(m, pdu.hex + "\x1A");
}

}  // namespace

TEST(ModemSim, StartsEchoingInTextModeAndAnswersTheUsualCommands) {
    ModemSim m;
    EXPECT_EQ(say(m, "AT\r"), "AT\r\r\nOK\r\n");
    struct Case {
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {"ATE0", "ATE0\r\r\nOK\r\n"},  // the last line echoed
        {"AT", "\r\nOK\r\n"},
        {"at+cmgf?", "\r\n+CMGF: 1\r\n\r\nOK\r\n"},
        {"AT+CMGS=23", "\r\n+CMS ERROR: 302\r\n"},  // text mode takes no PDU
        {"AT+CMGF=0", "\r\nOK\r\n"},
        {"AT+CMGF?", "\r\n+CMGF: 0\r\n\r\nOK\r\n"},
        {"AT+CSCS=\"UCS2\"", "\r\nOK\r\n"},
        {"AT+CPIN?", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
        {"AT+CSQ", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n"},
        {"AT+CGMI", "\r\nERROR\r\n"},
        {"HELLO", "\r\nERROR\r\n"},
        {"AT+CMGS=6", "\r\n+CMS ERROR: 304\r\n"},
        {"AT+CMGS=x", "\r\n+CMS ERROR: 304\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(say(m, std::string(c.line) + "\r"), c.answer);
    }
    EXPECT_EQ(say(m, "\r\n  \r"), "");  // blank lines are no commands
    EXPECT_FALSE(m.echo());
    EXPECT_TRUE(m.pduMode());
}

TEST(ModemSim, TakesAPduAfterThePromptAndRecordsTheDecodedMessage) {
    ModemSim m = readyModem();
    const SmsEncoding e = EncodeSmsSubmit("+8613800138000", "冷库温度过高");
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(send(m, e.parts[0]), "\r\n+CMGS: 0\r\n\r\nOK\r\n");
    EXPECT_EQ(send(m, e.parts[0]), "\r\n+CMGS: 1\r\n\r\nOK\r\n");
    ASSERT_EQ(m.messages().size(), 2u);
    EXPECT_EQ(m.messages()[0].number, "+8613800138000");
    EXPECT_EQ(m.messages()[0].text, "冷库温度过高");
}

TEST(ModemSim, RefusesPdusThatDoNotMatchTheirLengthOrDoNotDecode) {
    ModemSim m = readyModem();
    const SmsPdu good = EncodeSmsSubmit("10086", "hi").parts[0];
    SmsPdu wrongLength = good;
    wrongLength.tpduLength += 1;
    SmsPdu garbage = good;
    garbage.hex = "00FF";
    EXPECT_EQ(send(m, wrongLength), "\r\n+CMS ERROR: 304\r\n");
    EXPECT_EQ(send(m, garbage), "\r\n+CMS ERROR: 304\r\n");
    m.setRefusal(500);
    EXPECT_EQ(send(m, good), "\r\n+CMS ERROR: 500\r\n");
    EXPECT_TRUE(m.messages().empty());
    m.setRefusal(std::nullopt);
    EXPECT_EQ(send(m, good), "\r\n+CMGS: 0\r\n\r\nOK\r\n");
}

TEST(ModemSim, EscapeCancelsTheMessageAtThePrompt) {
    ModemSim m = readyModem();
    EXPECT_EQ(say(m, "AT+CMGS=20\r"), "\r\n> ");
    EXPECT_EQ(say(m, "0011\x1B"), "\r\nOK\r\n");
    EXPECT_EQ(say(m, "AT\r"), "\r\nOK\r\n");
    EXPECT_TRUE(m.parts().empty());
    // An escape that comes after all is no part of the next command.
    EXPECT_EQ(say(m,
                  "\x1B"
                  "AT\x1A\r"),
              "\r\nOK\r\n");
}

TEST(ModemSim, JoinsThePartsOfALongMessageInWhateverOrderTheyCome) {
    ModemSim m = readyModem();
    std::string text;
    for (int i = 0; i < 150; ++i) text += i % 2 ? "湿" : "温";
    SmsSubmitOptions options;
    options.reference = 9;
    const SmsEncoding e = EncodeSmsSubmit("13800138000", text, options);
    ASSERT_EQ(e.parts.size(), 3u);
    // Another message to the same number in between, and the parts out of order.
    const SmsEncoding other = EncodeSmsSubmit("13800138000", "短");
    send(m, e.parts[2]);
    send(m, other.parts[0]);
    send(m, e.parts[0]);
    EXPECT_EQ(m.messages().size(), 1u);
    send(m, e.parts[1]);
    ASSERT_EQ(m.messages().size(), 2u);
    EXPECT_EQ(m.messages()[0].text, "短");
    EXPECT_EQ(m.messages()[1].text, text);
    EXPECT_EQ(m.messages()[1].parts, 3u);
    EXPECT_EQ(m.parts().size(), 4u);
}

TEST(ModemSim, EchoesThePduWhileEchoIsOn) {
    ModemSim m;
    say(m, "AT+CMGF=0\r");
    const SmsPdu pdu = EncodeSmsSubmit("10086", "hi").parts[0];
    const std::string cmgs = "AT+CMGS=" + std::to_string(pdu.tpduLength) + "\r";
    EXPECT_EQ(say(m, cmgs), cmgs + "\r\n> ");
    EXPECT_EQ(say(m, pdu.hex + "\x1A"), pdu.hex + "\r\n+CMGS: 0\r\n\r\nOK\r\n");
}
