// Text messages from the running program: the link polls the simulated node, the alarm
// monitor judges its readings, and the messages arrive at the simulated modem.
#include <gtest/gtest.h>

#include "ModemSimServer.h"
#include "SimServer.h"
#include "alarm/AlarmTexts.h"
#include "link/Recorder.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/WaitUntil.h"

using namespace vth;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

constexpr int kNode = 7;
constexpr int kWaitMs = 20000;

class SmsAlarmsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        setLive(22.0);
        ASSERT_TRUE(node.start()) << node.lastError();
        ASSERT_TRUE(modem.start()) << modem.lastError();
        SysSettings& s = app.settings();
        s.CommPort = node.slavePath();
        s.PollIntervalMs = 50;
        s.AutoSyncHistory = 0;
        s.AutoSyncNodeTime = 0;
        s.LiveAlarmEnabled = 1;
        s.AlarmRecordEnabled = 0;
        s.SmsEnabled = 1;
        s.PhoneEnabled[0] = 1;
        s.PhoneNumber[0] = "13800138000";
        s.PhoneEnabled[2] = 1;
        s.PhoneNumber[2] = "+8613900139000";
        s.SmsPort = modem.linkPath();
        s.SendOnAlarmStart = 1;
        s.SendDuringAlarm = 0;
        s.SendOnAlarmEnd = 1;
        s.MonitorName = "冷库监测";
    }
    void TearDown() override { app.Shutdown(); }

    void setLive(double t) {
        node.withNode([t](NodeSim& n) {
            LiveModel m;
            m.baseTemp = t;
            m.tempSwing = m.rhSwing = m.noise = 0.0;
            n.setLiveModel(m);
        });
    }
    void run() {
        app.PrepareDatabases();
        app.LoadPoints();
        app.OpenLink();
        app.link().RequestNodeId();
    }
    std::vector<std::string> textsTo(const std::string& number) const {
        std::vector<std::string> out;
        for (const ReceivedSms& sms : modem.messages())
            if (sms.number == number)
                out.push_back(sms.text);
        return out;
    }

    test::TempDir dir{true};
    SimServer node{NodeSim(kNode)};
    ModemSimServer modem{{"", (dir / "modem").string(), std::nullopt, false}};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(SmsAlarmsTest, AReadingOverTheNodesLimitAndBackIsToldToEveryEnabledPhone) {
    run();
    ASSERT_TRUE(waitUntil([&] { return app.points()[kNode - 1].LinkState == kOnline; }, 10s));
    setLive(36.0);  // the node's upper limit is 35.0
    ASSERT_TRUE(modem.waitForMessages(2, kWaitMs));
    setLive(22.0);
    ASSERT_TRUE(modem.waitForMessages(4, kWaitMs));

    for (const char* number : {"13800138000", "+8613900139000"}) {
        SCOPED_TRACE(number);
        const auto texts = textsTo(number);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].rfind("【冷库监测】测点7", 0), 0u) << texts[0];
        EXPECT_TRUE(contains(texts[0], "温度上限报警，温度36.0℃，湿度55.0%RH")) << texts[0];
        EXPECT_TRUE(contains(texts[1], kTempAlarmEndText)) << texts[1];
        EXPECT_TRUE(contains(texts[1], "温度22.0℃")) << texts[1];
    }
    EXPECT_TRUE(notifier.conditionEvents(Condition::SmsModemDown).empty());
}
