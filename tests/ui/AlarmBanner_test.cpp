// The alarm banner and its sound, driven through the alarm monitor as the link drives it,
// with a sound player that records instead of playing.
#include "app/AlarmBanner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "alarm/AlarmSoundFile.h"
#include "app/CVorn_TH_Main_Dlg.h"
#include "audit/AuditLog.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "link/PointUpdates.h"
#include "link/Recorder.h"
#include "support/RecordingNotifier.h"
#include "support/RecordingSoundPlayer.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

using Calls = std::vector<std::string>;
constexpr const char* kTone = "./AlarmSound/Alarm3.wav";

class AlarmBannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(
            MainDbPath(), {{"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}},
            error))
            << error;
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(EnsureAuditSchema(s.db()));
    }
    void TearDown() override { banner.reset(); }

    void open() {
        SysSettings& s = app.settings();
        s.AlarmSoundPath = kTone;
        MonitorPoint& p = app.points()[0];
        p.Id = 1;
        p.Name = "冷库一";
        p.TempWarnUp = 30.0f;
        p.TempWarnLow = 10.0f;
        p.RHWarnUp = 80.0f;
        p.RHWarnLow = 20.0f;
        app.alarms().takeNames(app.points());
        banner = std::make_unique<AlarmBanner>(app, &player, &window);
        window.resize(800, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A live reading of the served point as the dispatcher hands it over; the banner's
    // calls it posted to the window thread have run when this returns.
    void reading(float t, float h) {
        applyRealtimeReply(app.points()[0], t, h);
        app.alarms().onReading(0);
        QCoreApplication::sendPostedEvents();
    }
    QString text() const { return banner->findChild<QLabel*>("alarmBannerText")->text(); }
    QString problem() const { return banner->findChild<QLabel*>("alarmSoundProblem")->text(); }
    QPushButton* ackButton() const { return banner->findChild<QPushButton*>("alarmAckButton"); }
    std::vector<std::string> ackRows() {
        app.alarms().flush();
        std::vector<std::string> out;
        DbSession s;
        Recordset rs = s.db().Execute(
            "SELECT * FROM Audit_Log WHERE Action = ? ORDER BY Seq", {std::string(audit::kAlarmAck)});
        for (; !rs.isNull() && !rs.isEOF(); rs.moveNext())
            out.push_back(rs.get("UserLevel") + "|" + rs.get("PointID") + "|" + rs.get("NewValue") +
                          "|" + rs.get("RowCount"));
        return out;
    }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
    test::RecordingSoundPlayer player;
    QWidget window;
    std::unique_ptr<AlarmBanner> banner;
};

}  // namespace

TEST_F(AlarmBannerTest, TheSoundRepeatsUntilAcknowledgedAndTheBannerStaysUntilTheAlarmEnds) {
    app.settings().LiveAlarmEnabled = 1;
    app.UserLevel() = 0;  // whoever is at the desk may silence it
    open();
    EXPECT_FALSE(banner->isVisible());
    reading(25.0f, 50.0f);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(player.calls.empty());

    reading(31.5f, 50.0f);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(text(), QString::fromUtf8("报警：冷库一 温度上限报警"));
    EXPECT_EQ(player.calls, (Calls{std::string("play ") + kTone}));
    EXPECT_TRUE(banner->replayScheduled());
    banner->replay();
    banner->replay();
    EXPECT_EQ(player.calls.size(), 3u) << "played again each time the tone is through";

    ASSERT_TRUE(ackButton()->isEnabled());
    QTest::mouseClick(ackButton(), Qt::LeftButton);
    EXPECT_EQ(player.calls.back(), "stop");
    EXPECT_FALSE(banner->replayScheduled());
    banner->replay();
    EXPECT_EQ(player.calls.back(), "stop") << "silent once acknowledged";
    EXPECT_TRUE(banner->isVisible()) << "the alarm goes on";
    EXPECT_EQ(text(), QString::fromUtf8("报警：冷库一 温度上限报警（已确认）"));
    EXPECT_FALSE(ackButton()->isEnabled());
    EXPECT_EQ(ackRows(), (Calls{"0|1|冷库一(1) 温度上限报警|1"}));

    const std::size_t before = player.calls.size();
    reading(31.5f, 85.0f);
    ASSERT_EQ(player.calls.size(), before + 1) << "a new alarm sounds again";
    EXPECT_EQ(player.calls.back(), std::string("play ") + kTone);
    EXPECT_TRUE(ackButton()->isEnabled());

    reading(25.0f, 50.0f);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(player.calls.back(), "stop");
    EXPECT_FALSE(banner->replayScheduled());
    EXPECT_EQ(ackRows().size(), 1u) << "an alarm that ended is not acknowledged by anyone";
}

TEST_F(AlarmBannerTest, WhatTheSwitchesLeaveOfBannerAndSound) {
    struct Case {
        const char* what;
        int liveAlarms;
        int sound;
        bool banner;
    };
    for (const Case c : {Case{"live alarms off: nothing at all", 0, 1, false},
                         Case{"sound off: the banner without a sound", 1, 0, true}}) {
        SCOPED_TRACE(c.what);
        app.settings().LiveAlarmEnabled = c.liveAlarms;
        app.settings().AlarmSoundEnabled = c.sound;
        open();
        reading(31.5f, 85.0f);
        EXPECT_EQ(banner->isVisible(), c.banner);
        EXPECT_TRUE(player.calls.empty());
        EXPECT_FALSE(banner->replayScheduled());
        reading(25.0f, 50.0f);
        EXPECT_FALSE(banner->isVisible());
        EXPECT_TRUE(player.calls.empty());
        banner.reset();
    }
}

TEST_F(AlarmBannerTest, SwitchingLiveAlarmsOffSilencesAndHidesAtOnce) {
    app.settings().LiveAlarmEnabled = 1;
    open();
    reading(31.5f, 50.0f);
    ASSERT_TRUE(banner->isVisible());
    app.settings().LiveAlarmEnabled = 0;
    app.alarms().refresh();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(player.calls.back(), "stop");
}

TEST_F(AlarmBannerTest, AToneThatCannotPlayIsNamedAndTriedAgainOnlyForTheNextAlarm) {
    app.settings().LiveAlarmEnabled = 1;
    const std::string missing = SoundFileCheckText(SoundFileCheck::Missing, kTone);
    player.answers = {missing, ""};
    open();
    reading(31.5f, 50.0f);
    EXPECT_EQ(problem(), QString::fromStdString(missing));
    EXPECT_FALSE(banner->replayScheduled());
    EXPECT_EQ(player.calls.size(), 1u);

    QTest::mouseClick(ackButton(), Qt::LeftButton);
    EXPECT_EQ(problem(), QString());
    reading(31.5f, 85.0f);
    EXPECT_EQ(player.calls.back(), std::string("play ") + kTone);
    EXPECT_EQ(problem(), QString());
    EXPECT_TRUE(banner->replayScheduled());
}

namespace {

class AlarmBannerInWindow : public test::UiFixture {};

}  // namespace

TEST_F(AlarmBannerInWindow, TheBannerTakesTheFootOfThePageAreaWhileAlarmsLast) {
    makeDatabase();
    setKey("报警基本设置", "启用实时报警", "1");
    setKey("报警基本设置", "是否开启报警声音", "0");
    auto w = open();
    auto* banner = w->findChild<AlarmBanner*>("alarmBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    const QRect pages = w->pageContainer()->geometry();

    Recorder& app = w->app();
    MonitorPoint& p = app.points()[0];
    p.TempWarnUp = 30.0f;
    applyRealtimeReply(p, 31.5f, 50.0f);
    app.alarms().onReading(0);
    ASSERT_TRUE(test::pumpUntil([&] { return banner->isVisible(); }));
    EXPECT_EQ(w->pageContainer()->geometry().height(), pages.height() - AlarmBanner::kHeight);
    EXPECT_EQ(banner->geometry().top(), w->pageContainer()->geometry().bottom() + 1);
    EXPECT_EQ(banner->geometry().left(), pages.left());
    EXPECT_EQ(banner->width(), pages.width());

    applyRealtimeReply(p, 25.0f, 50.0f);
    app.alarms().onReading(0);
    ASSERT_TRUE(test::pumpUntil([&] { return !banner->isVisible(); }));
    EXPECT_EQ(w->pageContainer()->geometry(), pages);
}
