// The AT dialogue against the simulated modem over a real pseudo-terminal.
#include "alarm/GsmModem.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ModemSimServer.h"
#include "link/PosixSerialPort.h"
#include "support/TempDir.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

std::string longChinese(int characters) {
    static const char* const kWords[] = {"温", "湿", "度", "报", "警"};
    std::string text;
    for (int i = 0; i < characters; ++i) text += kWords[i % 5];
    return text;
}

class GsmModemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.start()) << sim.lastError(); }

    SmsPdu pdu(const std::string& number, const std::string& text) {
        const SmsEncoding e = EncodeSmsSubmit(number, text);
        EXPECT_TRUE(e.ok());
        EXPECT_EQ(e.parts.size(), 1u);
        return e.parts.at(0);
    }

    test::TempDir dir;
    ModemSimServerOptions options{"", (dir / "modem").string(), std::nullopt, false};
    ModemSimServer sim{options};
    PosixSerialPort port;
    // Short: silence is waited out for real.
    GsmModem modem{port, {300ms, 300ms, 2000ms}};
};

}  // namespace

TEST_F(GsmModemTest, OpensInPduModeAndAChineseTextArrivesIntact) {
    const ModemReply opened = modem.open(sim.linkPath());
    ASSERT_TRUE(opened.ok()) << opened.answer;
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"AT", "ATE0", "AT+CMGF=0"}));

    const std::string text = "【冷库监测】测点1(冷库A) 温度上限报警，温度35.2℃，湿度60.1%RH";
    const ModemReply sent = modem.sendPdu(pdu("+8613800138000", text));
    ASSERT_TRUE(sent.ok()) << sent.answer;
    EXPECT_EQ(sent.answer, "+CMGS: 0 OK");
    const auto got = sim.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].number, "+8613800138000");
    EXPECT_EQ(got[0].text, text);
}

TEST_F(GsmModemTest, ALongChineseTextArrivesJoinedFromItsParts) {
    ASSERT_TRUE(modem.open(sim.linkPath()).ok());
    const std::string text = longChinese(150);
    SmsSubmitOptions options;
    options.reference = 77;
    const SmsEncoding e = EncodeSmsSubmit("13800138000", text, options);
    ASSERT_EQ(e.parts.size(), 3u);
    for (const SmsPdu& part : e.parts) ASSERT_TRUE(modem.sendPdu(part).ok());
    const auto got = sim.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].parts, 3u);
    EXPECT_EQ(got[0].number, "13800138000");
    EXPECT_EQ(got[0].text, text);
}

TEST_F(GsmModemTest, ARefusalCarriesTheModemsCodeAndLeavesTheModemInUse) {
    ASSERT_TRUE(modem.open(sim.linkPath()).ok());
    sim.setRefusal(500);
    const ModemReply refused = modem.sendPdu(pdu("10086", "测试"));
    EXPECT_EQ(refused.status, ModemReply::Status::Refused);
    EXPECT_EQ(refused.errorCode, 500);
    EXPECT_EQ(refused.answer, "+CMS ERROR: 500");
    EXPECT_TRUE(modem.isOpen());
    sim.setRefusal(std::nullopt);
    EXPECT_TRUE(modem.sendPdu(pdu("10086", "测试")).ok());
    EXPECT_EQ(sim.messages().size(), 1u);
}

TEST_F(GsmModemTest, ASilentModemIsNoAnswer) {
    sim.setSilent(true);
    const ModemReply opened = modem.open(sim.linkPath());
    EXPECT_EQ(opened.status, ModemReply::Status::NoAnswer);
    EXPECT_NE(opened.answer.find(GsmModem::kNoAnswerText), std::string::npos);
    EXPECT_FALSE(modem.isOpen());

    // Silent after opening: the message waits for its prompt in vain; once the modem
    // speaks again the line is usable as before.
    sim.setSilent(false);
    ASSERT_TRUE(modem.open(sim.linkPath()).ok());
    sim.setSilent(true);
    EXPECT_EQ(modem.sendPdu(pdu("10086", "测试")).status, ModemReply::Status::NoAnswer);
    sim.setSilent(false);
    const ModemReply again = modem.command("AT");
    EXPECT_TRUE(again.ok()) << again.answer;
    EXPECT_TRUE(modem.sendPdu(pdu("10086", "测试")).ok());
    EXPECT_EQ(sim.messages().size(), 1u);
}

TEST_F(GsmModemTest, AModemThatVanishesFailsThePortUntilItIsBack) {
    ASSERT_TRUE(modem.open(sim.linkPath()).ok());
    ASSERT_TRUE(sim.vanish());
    EXPECT_EQ(modem.sendPdu(pdu("10086", "测试")).status, ModemReply::Status::PortFailed);
    EXPECT_FALSE(modem.isOpen());
    const ModemReply absent = modem.open(sim.linkPath());
    EXPECT_EQ(absent.status, ModemReply::Status::PortFailed);
    EXPECT_NE(absent.answer.find(sim.linkPath()), std::string::npos);

    ASSERT_TRUE(sim.reappear());
    ASSERT_TRUE(modem.open(sim.linkPath()).ok());
    EXPECT_TRUE(modem.sendPdu(pdu("10086", "回来了")).ok());
    ASSERT_EQ(sim.messages().size(), 1u);
    EXPECT_EQ(sim.messages()[0].text, "回来了");
}

TEST_F(GsmModemTest, WakeEndsAWaitForTheNetworkAtOnce) {
    GsmModem patient(port, {1h, 1h, 1h});
    ASSERT_TRUE(patient.open(sim.linkPath()).ok());
    sim.setSilent(true);
    auto reply = std::async(std::launch::async, [&] { return patient.sendPdu(pdu("10086", "x")); });
    // Whether the wait has begun or not, the wake is kept until it is taken.
    port.wake();
    EXPECT_EQ(reply.get().status, ModemReply::Status::Interrupted);
}
