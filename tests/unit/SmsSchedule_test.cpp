#include <gtest/gtest.h>

#include <climits>

#include "alarm/SmsAlarmText.h"
#include "alarm/SmsSchedule.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

const Clock::TimePoint t0 = Clock::TimePoint{} + 1h;

SmsConfig config() {
    SmsConfig c;
    c.enabled = true;
    c.numbers = {"13800138000", "+8613900139000"};
    c.sendOnStart = true;
    c.sendDuring = true;
    c.repeatMinutes = 30;
    c.repeatCount = 3;
    c.sendOnEnd = true;
    c.station = "站";
    return c;
}

AlarmNotice notice(int point, AlarmKind kind, const char* event, float t = 35.0f) {
    AlarmNotice n;
    n.pointId = point;
    n.pointName = "点" + std::to_string(point);
    n.kind = kind;
    n.event = event;
    n.temperature = t;
    n.humidity = 50.0f;
    n.time = 1714536000;
    return n;
}

std::vector<SmsMessage> toBoth(const std::string& text) {
    return {{"13800138000", text}, {"+8613900139000", text}};
}

}  // namespace

TEST(SmsSchedule, StartAndEndGoToEveryNumberAsConfigured) {
    const AlarmNotice start = notice(1, AlarmKind::Limits, "温度上限报警");
    const AlarmNotice end = notice(1, AlarmKind::Limits, "温度报警解除", 20.0f);
    struct Case {
        const char* what;
        bool enabled, onStart, onEnd;
        bool expectStart, expectEnd;
    };
    const Case cases[] = {
        {"both", true, true, true, true, true},
        {"start only", true, true, false, true, false},
        {"end only", true, false, true, false, true},
        {"switched off", false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmsConfig cfg = config();
        cfg.enabled = c.enabled;
        cfg.sendOnStart = c.onStart;
        cfg.sendOnEnd = c.onEnd;
        SmsSchedule s;
        EXPECT_EQ(s.started(start, t0, cfg),
                  c.expectStart ? toBoth(SmsAlarmText(start, "站")) : std::vector<SmsMessage>{});
        EXPECT_EQ(s.ended(end, cfg),
                  c.expectEnd ? toBoth(SmsAlarmText(end, "站")) : std::vector<SmsMessage>{});
        EXPECT_EQ(s.activeCount(), 0u);
    }
}

TEST(SmsSchedule, RemindersComeEveryIntervalUpToTheCountWithTheLatestReading) {
    const SmsConfig cfg = config();
    SmsSchedule s;
    s.started(notice(1, AlarmKind::Limits, "温度上限报警", 35.0f), t0, cfg);
    EXPECT_EQ(s.nextDue(cfg), t0 + 30min);
    EXPECT_TRUE(s.due(t0 + 30min - 1s, cfg).empty());

    const AlarmNotice newer = notice(1, AlarmKind::Limits, "温度上限报警", 36.5f);
    s.repeated(newer);
    EXPECT_EQ(s.due(t0 + 30min, cfg), toBoth(SmsAlarmText(newer, "站", 1)));
    EXPECT_TRUE(s.due(t0 + 30min, cfg).empty());
    EXPECT_EQ(s.nextDue(cfg), t0 + 60min);
    EXPECT_EQ(s.due(t0 + 61min, cfg), toBoth(SmsAlarmText(newer, "站", 2)));
    EXPECT_EQ(s.due(t0 + 90min, cfg), toBoth(SmsAlarmText(newer, "站", 3)));
    // The count is spent; the alarm still lasts and still ends with a message.
    EXPECT_EQ(s.nextDue(cfg), Clock::kNever);
    EXPECT_TRUE(s.due(t0 + 10h, cfg).empty());
    EXPECT_EQ(s.activeCount(), 1u);
    EXPECT_EQ(s.ended(notice(1, AlarmKind::Limits, "温度报警解除"), cfg).size(), 2u);
}

TEST(SmsSchedule, NoRemindersUnlessSwitchedOnWithAPositiveIntervalAndCount) {
    struct Case {
        const char* what;
        bool during;
        int minutes;
        int count;
    };
    const Case cases[] = {
        {"during off", false, 30, 3},
        {"interval 0", true, 0, 3},
        {"negative interval", true, -5, 3},
        {"count 0", true, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmsConfig cfg = config();
        cfg.sendDuring = c.during;
        cfg.repeatMinutes = c.minutes;
        cfg.repeatCount = c.count;
        SmsSchedule s;
        s.started(notice(1, AlarmKind::Limits, "温度上限报警"), t0, cfg);
        EXPECT_EQ(s.nextDue(cfg), Clock::kNever);
        EXPECT_TRUE(s.due(t0 + 24h, cfg).empty());
    }
}

TEST(SmsSchedule, AnEndStopsTheRemindersOfThatAlarmOnly) {
    const SmsConfig cfg = config();
    SmsSchedule s;
    s.started(notice(1, AlarmKind::Limits, "温度上限报警"), t0, cfg);
    s.started(notice(1, AlarmKind::CommFault, "通信故障报警"), t0 + 10min, cfg);
    s.started(notice(2, AlarmKind::Limits, "湿度下限报警"), t0 + 20min, cfg);
    s.ended(notice(1, AlarmKind::Limits, "温度报警解除"), cfg);
    EXPECT_EQ(s.activeCount(), 2u);
    EXPECT_EQ(s.nextDue(cfg), t0 + 40min);
    const auto due = s.due(t0 + 50min, cfg);
    ASSERT_EQ(due.size(), 4u);
    EXPECT_NE(due[0].text.find("通信故障报警持续"), std::string::npos);
    EXPECT_NE(due[2].text.find("湿度下限报警持续"), std::string::npos);
}

TEST(SmsSchedule, OneQuantityEndingWhileTheOtherLastsKeepsTheReminders) {
    const SmsConfig cfg = config();
    SmsSchedule s;
    s.started(notice(1, AlarmKind::Limits, "温度上限/湿度上限报警"), t0, cfg);
    AlarmNotice tempBack = notice(1, AlarmKind::Limits, "温度报警解除");
    tempBack.continues = true;
    EXPECT_EQ(s.ended(tempBack, cfg), toBoth(SmsAlarmText(tempBack, "站")));
    EXPECT_EQ(s.nextDue(cfg), t0 + 30min);
    EXPECT_EQ(s.ended(notice(1, AlarmKind::Limits, "湿度报警解除"), cfg).size(), 2u);
    EXPECT_EQ(s.nextDue(cfg), Clock::kNever);
}

TEST(SmsSchedule, AResetForgetsEveryAlarmSilently) {
    const SmsConfig cfg = config();
    SmsSchedule s;
    s.started(notice(1, AlarmKind::Limits, "温度上限报警"), t0, cfg);
    s.started(notice(2, AlarmKind::CommFault, "通信故障报警"), t0, cfg);
    s.reset();
    EXPECT_EQ(s.activeCount(), 0u);
    EXPECT_TRUE(s.due(t0 + 10h, cfg).empty());
}

TEST(SmsSchedule, AReminderMissedSeveralTimesIsSentOnceAndCountsTheMissedOnes) {
    const SmsConfig cfg = config();
    SmsSchedule s;
    const AlarmNotice n = notice(4, AlarmKind::Limits, "温度下限报警");
    s.started(n, t0, cfg);
    // A machine that slept 95 minutes wakes with three reminders due.
    EXPECT_EQ(s.due(t0 + 95min, cfg), toBoth(SmsAlarmText(n, "站", 3)));
    EXPECT_TRUE(s.due(t0 + 200min, cfg).empty());
}

TEST(SmsSchedule, AStartOfALastingAlarmCountsItsRemindersAfresh) {
    const SmsConfig cfg = config();
    SmsSchedule s;
    s.started(notice(1, AlarmKind::Limits, "温度上限报警"), t0, cfg);
    EXPECT_EQ(s.due(t0 + 90min, cfg).size(), 2u);
    s.started(notice(1, AlarmKind::Limits, "温度上限/湿度上限报警"), t0 + 100min, cfg);
    EXPECT_EQ(s.activeCount(), 1u);
    EXPECT_EQ(s.nextDue(cfg), t0 + 130min);
}

TEST(SmsSchedule, HugeIntervalsAndCountsFromTheSheetStayInRange) {
    SmsConfig cfg = config();
    cfg.repeatMinutes = INT_MAX;
    cfg.repeatCount = INT_MAX;
    SmsSchedule s;
    s.started(notice(1, AlarmKind::Limits, "温度上限报警"), t0, cfg);
    EXPECT_GT(s.nextDue(cfg), t0 + 24h * 365 * 100);
    EXPECT_TRUE(s.due(t0 + 24h * 365, cfg).empty());
    cfg.repeatMinutes = 1;
    EXPECT_EQ(s.due(t0 + 1min, cfg).size(), 2u);
    EXPECT_EQ(s.nextDue(cfg), t0 + 2min);
}
