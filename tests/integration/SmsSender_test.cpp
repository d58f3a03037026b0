// The text-message sender against the simulated modem over a pseudo-terminal, its
// schedule and retries driven by a manual clock.
#include "alarm/SmsSender.h"

#include <gtest/gtest.h>

#include <future>

#include "ModemSimServer.h"
#include "alarm/SmsAlarmText.h"
#include "link/PosixSerialPort.h"
#include "support/LocalTime.h"
#include "support/ManualClock.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

using namespace vth;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

constexpr int kMessageWaitMs = 10000;

AlarmNotice limitNotice(const char* event, float t) {
    AlarmNotice n;
    n.pointId = 1;
    n.pointName = "冷库A";
    n.event = event;
    n.temperature = t;
    n.humidity = 55.0f;
    n.time = test::local(2024, 5, 1, 12, 0, 0);
    return n;
}

class SmsSenderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.start()) << sim.lastError(); }
    void TearDown() override { sender.stop(); }

    SmsConfig config() const {
        SmsConfig c;
        c.enabled = true;
        c.numbers = {"13800138000", "+8613900139000"};
        c.sendOnStart = true;
        c.sendDuring = false;
        c.sendOnEnd = true;
        c.port = sim.linkPath();
        c.station = "冷库监测";
        return c;
    }
    // The sender waits on the clock with nothing to do before now.
    void settled() { ASSERT_TRUE(clock.settle(1)); }
    std::vector<std::string> outage() const {
        return notifier.conditionEvents(Condition::SmsModemDown);
    }

    test::TempDir dir;
    ModemSimServer sim{{"", (dir / "modem").string(), std::nullopt, false}};
    test::ManualClock clock;
    test::RecordingNotifier notifier;
    // Short: a silent modem is waited out for real.
    SmsSender sender{notifier, clock, {}, {200ms, 200ms, 2000ms}};
};

}  // namespace

TEST_F(SmsSenderTest, AnAlarmStartReachesEveryEnabledNumberAsChineseText) {
    sender.start(config());
    settled();
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"AT", "ATE0", "AT+CMGF=0"}));

    const AlarmNotice start = limitNotice("温度上限报警", 35.2f);
    sender.onAlarmStarted(start);
    ASSERT_TRUE(sim.waitForMessages(2, kMessageWaitMs));
    const std::string text = SmsAlarmText(start, "冷库监测");
    const auto got = sim.messages();
    EXPECT_EQ(got[0].number, "13800138000");
    EXPECT_EQ(got[1].number, "+8613900139000");
    for (const ReceivedSms& sms : got) EXPECT_EQ(sms.text, text);
    settled();
    EXPECT_EQ(sender.counts().sent, 2u);
    EXPECT_TRUE(outage().empty());
}

TEST_F(SmsSenderTest, RemindersWhileTheAlarmLastsFollowTheClockAndStopAtTheCount) {
    SmsConfig c = config();
    c.numbers = {"13800138000"};
    c.sendDuring = true;
    c.repeatMinutes = 30;
    c.repeatCount = 2;
    sender.start(c);
    settled();
    sender.onAlarmStarted(limitNotice("温度上限报警", 35.2f));
    ASSERT_TRUE(sim.waitForMessages(1, kMessageWaitMs));
    settled();
    clock.advance(29min);
    settled();
    EXPECT_EQ(sim.messages().size(), 1u);
    clock.advance(1min);
    ASSERT_TRUE(sim.waitForMessages(2, kMessageWaitMs));
    EXPECT_NE(sim.messages()[1].text.find("温度上限报警持续（第1次提醒）"), std::string::npos);
    settled();
    clock.advance(30min);
    ASSERT_TRUE(sim.waitForMessages(3, kMessageWaitMs));
    settled();
    clock.advance(30min);
    settled();
    EXPECT_EQ(sim.messages().size(), 3u);  // the count is spent

    sender.onAlarmEnded(limitNotice("温度报警解除", 25.0f));
    ASSERT_TRUE(sim.waitForMessages(4, kMessageWaitMs));
    EXPECT_NE(sim.messages()[3].text.find("温度报警解除"), std::string::npos);
}

TEST_F(SmsSenderTest, ARefusingModemIsReportedOnceAndTheMessageGoesWhenItRecovers) {
    SmsConfig c = config();
    c.numbers = {"13800138000"};
    sim.setRefusal(500);
    sender.start(c);
    settled();  // plain commands still work: no outage yet
    EXPECT_TRUE(outage().empty());

    sender.onAlarmStarted(limitNotice("温度上限报警", 35.2f));
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 1; }));
    settled();
    // The pause grows: 10 s after the first refusal, 20 s after the second.
    clock.advance(10s);
    ASSERT_TRUE(
        sim.waitFor([](const ModemSim& m) { return m.commands().size() >= 5; }, kMessageWaitMs));
    settled();
    sim.setRefusal(std::nullopt);
    clock.advance(19s);
    settled();
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(outage().size(), 1u);
    EXPECT_EQ(sender.counts().queued, 1u);

    clock.advance(1s);
    ASSERT_TRUE(sim.waitForMessages(1, kMessageWaitMs));
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 2; }));
    EXPECT_EQ(outage(),
              (std::vector<std::string>{"raise: 短信猫无法使用：" + c.port + "（+CMS ERROR: 500）",
                                        "clear: 短信猫已恢复：" + c.port}));
    settled();
    EXPECT_EQ(sender.counts().sent, 1u);
    EXPECT_EQ(sender.counts().queued, 0u);
}

TEST_F(SmsSenderTest, AMessageRefusedAgainAndAgainIsGivenUpSoTheOthersCanGo) {
    SmsConfig c = config();
    c.numbers = {"13800138000"};
    sim.setRefusal(21);
    sender.start(c);
    settled();
    sender.queue({"13800138000", "第一条"});
    sender.queue({"13800138000", "第二条"});
    // Opening took three commands; each try adds its AT+CMGS.
    for (int i = 1; i <= SmsSender::kMaxRefusals; ++i) {
        ASSERT_TRUE(waitUntil([&] { return sim.commands().size() >= 3u + i; }));
        settled();
        if (i < SmsSender::kMaxRefusals)
            clock.advance(SmsSender::kLongestRetry);
    }
    EXPECT_EQ(sender.counts().refused, 1u);
    EXPECT_EQ(sender.counts().queued, 1u);
    sim.setRefusal(std::nullopt);
    clock.advance(SmsSender::kLongestRetry);
    ASSERT_TRUE(sim.waitForMessages(1, kMessageWaitMs));
    EXPECT_EQ(sim.messages()[0].text, "第二条");
    settled();
    EXPECT_EQ(sender.counts().refused, 1u);
    EXPECT_EQ(sender.counts().sent, 1u);
}

TEST_F(SmsSenderTest, AModemAbsentAtStartIsReportedAndTheQueueKeepsTheNewestHundred) {
    SmsConfig c = config();
    c.numbers = {"13800138000"};
    ASSERT_TRUE(sim.vanish());
    sender.start(c);
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 1; }));
    EXPECT_EQ(outage()[0].rfind("raise: 短信猫无法使用：" + c.port, 0), 0u);
    settled();
    for (int i = 1; i <= 105; ++i) sender.queue({"13800138000", "消息" + std::to_string(i)});
    settled();
    EXPECT_EQ(sender.counts().queued, SmsQueue::kDefaultCapacity);
    EXPECT_EQ(sender.counts().dropped, 5u);
    EXPECT_EQ(outage().size(), 1u);

    ASSERT_TRUE(sim.reappear());
    clock.advance(SmsSender::kFirstRetry);
    ASSERT_TRUE(sim.waitForMessages(100, kMessageWaitMs));
    const auto got = sim.messages();
    EXPECT_EQ(got.front().text, "消息6");
    EXPECT_EQ(got.back().text, "消息105");
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 2; }));
    EXPECT_EQ(outage()[1], "clear: 短信猫已恢复：" + c.port + "（队列已满，丢弃最早的5条短信）");
}

TEST_F(SmsSenderTest, ASilentOrVanishingModemIsAnOutageUntilItAnswersAgain) {
    SmsConfig c = config();
    c.numbers = {"13800138000"};
    sim.setSilent(true);
    sender.start(c);
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 1; }));
    EXPECT_NE(outage()[0].find(GsmModem::kNoAnswerText), std::string::npos);
    settled();
    sim.setSilent(false);
    clock.advance(SmsSender::kFirstRetry);
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 2; }));
    settled();

    // Gone while in use: the next message finds out, the one after it goes.
    ASSERT_TRUE(sim.vanish());
    sender.onAlarmStarted(limitNotice("温度下限报警", -30.0f));
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 3; }));
    settled();
    ASSERT_TRUE(sim.reappear());
    clock.advance(SmsSender::kFirstRetry);
    ASSERT_TRUE(sim.waitForMessages(1, kMessageWaitMs));
    EXPECT_NE(sim.messages()[0].text.find("温度下限报警"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 4; }));
}

TEST_F(SmsSenderTest, TheIdleModemIsCheckedNowAndThen) {
    sender.start(config());
    settled();
    const std::size_t before = sim.commands().size();
    clock.advance(SmsSender::kIdleCheck - 1s);
    settled();
    EXPECT_EQ(sim.commands().size(), before);
    ASSERT_TRUE(sim.vanish());
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 1; }));
}

TEST_F(SmsSenderTest, TheTestButtonSendsOnceAndReportsTheModemsAnswer) {
    SmsConfig c = config();
    c.enabled = false;  // the test works with text messages off
    sender.start(c);
    EXPECT_EQ(clock.waiting(), 0u);  // no thread until there is something to do

    const auto test = [&](const std::string& number, const std::string& text) {
        std::promise<SmsTestResult> result;
        EXPECT_TRUE(
            sender.sendTest(number, text, [&](const SmsTestResult& r) { result.set_value(r); }));
        return SmsTestAnswerText(result.get_future().get());
    };
    EXPECT_EQ(test("13800138000", "测试短信"), c.port + "：发送成功（+CMGS: 0 OK）");
    ASSERT_EQ(sim.messages().size(), 1u);
    EXPECT_EQ(sim.messages()[0].text, "测试短信");
    sim.setRefusal(38);
    EXPECT_EQ(test("13800138000", "测试短信"), c.port + "：短信猫拒绝发送（+CMS ERROR: 38）");
    EXPECT_EQ(test("138-abc", "测试短信"), kBadNumberText);
    settled();
    // Opened afresh for each test that got as far as the modem, and nothing more.
    EXPECT_EQ(sim.commands().size(), 2u * (3u + 1u));
    EXPECT_TRUE(outage().empty());  // a test's failure is told to the one who tested
    // Borrowed only for the test: the port is free again.
    PosixSerialPort other;
    EXPECT_TRUE(other.open(c.port)) << other.lastError();
}

TEST_F(SmsSenderTest, SwitchingOffEmptiesTheQueueAndWithdrawsTheOutage) {
    SmsConfig c = config();
    ASSERT_TRUE(sim.vanish());
    sender.start(c);
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 1; }));
    sender.onAlarmStarted(limitNotice("温度上限报警", 35.2f));
    settled();
    EXPECT_EQ(sender.counts().queued, 2u);
    c.enabled = false;
    sender.setConfig(c);
    ASSERT_TRUE(waitUntil([&] { return outage().size() == 2; }));
    EXPECT_EQ(outage()[1], "clear: ");
    settled();
    EXPECT_EQ(sender.counts().queued, 0u);
    sender.onAlarmStarted(limitNotice("温度上限报警", 35.2f));
    settled();
    EXPECT_EQ(sender.counts().queued, 0u);
}

TEST_F(SmsSenderTest, StopDoesNotWaitForAModemThatNeverAnswers) {
    SmsSender patient(notifier, clock, {}, {1h, 1h, 1h});
    patient.start(config());
    ASSERT_TRUE(clock.settle(1));
    sim.setSilent(true);
    patient.queue({"13800138000", "无人应答"});
    ASSERT_TRUE(
        sim.waitFor([](const ModemSim& m) { return !m.commands().empty(); }, kMessageWaitMs));
    patient.stop();  // would hang for an hour if the wait were not ended
    EXPECT_EQ(patient.counts().sent, 0u);
}
