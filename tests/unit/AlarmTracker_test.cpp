// The alarm state of the points, decided from readings, link states and time alone.
#include "alarm/AlarmTracker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "alarm/AlarmTexts.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

constexpr int kId = 7;

// "start 温度上限报警 1.5/Normal 31.5/50.0", "repeat …", "end 温度报警解除 +" (+: the
// point's alarm goes on), so a whole sequence compares in one line.
std::string describe(const AlarmOccurrence& o) {
    static const char* const kChange[] = {"start", "repeat", "end"};
    std::string s = kChange[static_cast<int>(o.change)] + std::string(" ") + o.notice.event;
    if (!o.notice.deviation.empty())
        s += " " + o.notice.deviation;
    if (o.change != AlarmChange::Ended && o.notice.kind == AlarmKind::Limits) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %.1f/%.1f", static_cast<double>(o.notice.temperature),
                      static_cast<double>(o.notice.humidity));
        s += buf;
    }
    if (o.notice.continues)
        s += " +";
    return s;
}

std::vector<std::string> describe(const std::vector<AlarmOccurrence>& all) {
    std::vector<std::string> out;
    for (const AlarmOccurrence& o : all) out.push_back(describe(o));
    return out;
}

class AlarmTrackerTest : public ::testing::Test {
protected:
    AlarmTrackerTest() {
        MonitorPoint& p = point();
        p.TempWarnUp = 30.0f;
        p.TempWarnLow = 10.0f;
        p.RHWarnUp = 80.0f;
        p.RHWarnLow = 20.0f;
        tracker.setName(kId, "冷库一");
        tracker.setRepeatInterval(120s);
    }
    MonitorPoint& point(int id = kId) { return points[static_cast<std::size_t>(id - 1)]; }
    std::vector<std::string> read(float t, float h) {
        return describe(tracker.reading(point(), kId, t, h, now, wallAt()));
    }
    std::vector<std::string> link(int id, bool online) {
        return describe(tracker.linkState(id, online, now, wallAt()));
    }
    std::vector<std::string> after(Clock::TimePoint::duration d) {
        now += d;
        return describe(tracker.tick(points, now, wallAt()));
    }
    std::time_t wallAt() const {
        return kWallStart + std::chrono::duration_cast<std::chrono::seconds>(now - kStart).count();
    }

    static constexpr std::time_t kWallStart = 1700000000;
    const Clock::TimePoint kStart = Clock::TimePoint{} + 1h;
    Clock::TimePoint now = kStart;
    PointTable points;
    AlarmTracker tracker;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(AlarmTrackerTest, ReadingsStartAndEndAlarmsByTheLimitsIncludingTheLimitsThemselves) {
    struct Step {
        float t, h;
        Lines want;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"inside, on the upper limit, just inside again",
         {{20.0f, 50.0f, {}},
          {30.0f, 50.0f, {"start 温度上限报警 0.0/Normal 30.0/50.0"}},
          {29.9f, 50.0f, {"end 温度报警解除"}}}},
        {"the lower limits count as over",
         {{10.0f, 50.0f, {"start 温度下限报警 0.0/Normal 10.0/50.0"}},
          {10.1f, 20.0f, {"end 温度报警解除 +", "start 湿度下限报警 Normal/0.0 10.1/20.0"}},
          {10.1f, 20.1f, {"end 湿度报警解除"}}}},
        {"a reading that stays over starts nothing new",
         {{31.5f, 50.0f, {"start 温度上限报警 1.5/Normal 31.5/50.0"}},
          {33.0f, 50.0f, {}},
          {20.0f, 50.0f, {"end 温度报警解除"}}}},
        {"humidity going out too is a new start; each quantity ends on its own",
         {{31.5f, 50.0f, {"start 温度上限报警 1.5/Normal 31.5/50.0"}},
          {31.5f, 85.0f, {"start 温度上限/湿度上限报警 1.5/5.0 31.5/85.0"}},
          {31.5f, 50.0f, {"end 湿度报警解除 +"}},
          {20.0f, 50.0f, {"end 温度报警解除"}}}},
        {"both back at once: two end rows, the last one ends the alarm",
         {{8.0f, 85.0f, {"start 温度下限/湿度上限报警 -2.0/5.0 8.0/85.0"}},
          {20.0f, 50.0f, {"end 温度报警解除 +", "end 湿度报警解除"}}}},
        {"no value (communication fault) is not judged",
         {{31.5f, 50.0f, {"start 温度上限报警 1.5/Normal 31.5/50.0"}},
          {kNoValue, kNoValue, {}},
          {20.0f, 50.0f, {"end 温度报警解除"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlarmTracker fresh;
        tracker = fresh;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(read(s.t, s.h), s.want) << "step " << i;
        }
        EXPECT_FALSE(tracker.anyActive());
    }
}

TEST_F(AlarmTrackerTest, APointWithItsAlarmSwitchOffNeverAlarmsAndSwitchingItOffLiftsTheAlarm) {
    point().WarnSwitch = 0;
    EXPECT_EQ(read(40.0f, 95.0f), Lines{});
    EXPECT_FALSE(tracker.anyActive());

    point().WarnSwitch = 1;
    EXPECT_EQ(read(40.0f, 95.0f), Lines{"start 温度上限/湿度上限报警 10.0/15.0 40.0/95.0"});
    point().WarnSwitch = 0;
    EXPECT_EQ(read(40.0f, 95.0f), (Lines{"end 温度报警解除 +", "end 湿度报警解除"}));
    EXPECT_EQ(after(10min), Lines{}) << "nothing repeats for a point switched off";
}

TEST_F(AlarmTrackerTest, AnAlarmRepeatsEveryIntervalFromItsLastReadingUntilItEnds) {
    ASSERT_EQ(read(31.5f, 50.0f), Lines{"start 温度上限报警 1.5/Normal 31.5/50.0"});
    EXPECT_EQ(tracker.nextDue(), kStart + 120s);
    EXPECT_EQ(after(119s), Lines{});
    now += 500ms;
    EXPECT_EQ(read(32.0f, 85.0f), Lines{"start 温度上限/湿度上限报警 2.0/5.0 32.0/85.0"})
        << "a new start counts the interval again";
    EXPECT_EQ(after(119s), Lines{});
    EXPECT_EQ(after(1s), Lines{"repeat 温度上限/湿度上限报警 2.0/5.0 32.0/85.0"});
    EXPECT_EQ(after(60s), Lines{});
    now += 1s;
    EXPECT_EQ(read(33.0f, 50.0f), Lines{"end 湿度报警解除 +"});
    EXPECT_EQ(after(59s), Lines{"repeat 温度上限报警 3.0/Normal 33.0/50.0"})
        << "the repeat tells the reading of its own time";
    EXPECT_EQ(read(20.0f, 50.0f), Lines{"end 温度报警解除"});
    EXPECT_EQ(after(10min), Lines{});
    EXPECT_EQ(tracker.nextDue(), Clock::kNever);
}

TEST_F(AlarmTrackerTest, IntervalZeroWritesOnlyStartAndEnd) {
    tracker.setRepeatInterval(0s);
    ASSERT_EQ(read(31.5f, 50.0f).size(), 1u);
    EXPECT_EQ(tracker.nextDue(), Clock::kNever);
    EXPECT_EQ(after(1h), Lines{});
    EXPECT_EQ(read(20.0f, 50.0f), Lines{"end 温度报警解除"});
}

TEST_F(AlarmTrackerTest, ALimitAlarmDoesNotRepeatWhileTheNodeGivesNoReadings) {
    ASSERT_EQ(link(kId, true), Lines{});
    ASSERT_EQ(read(31.5f, 50.0f).size(), 1u);
    EXPECT_EQ(link(kId, false), Lines{});
    EXPECT_EQ(after(61s), Lines{"start 通信故障报警"});
    EXPECT_EQ(after(120s), Lines{"repeat 通信故障报警"}) << "the fault repeats, the limits do not";
    EXPECT_EQ(tracker.active().size(), 2u);
    EXPECT_EQ(link(kId, true), Lines{"end 通信恢复"});
    EXPECT_EQ(read(31.5f, 50.0f), Lines{}) << "the limit alarm went on meanwhile";
    EXPECT_EQ(after(120s), Lines{"repeat 温度上限报警 1.5/Normal 31.5/50.0"});
}

TEST_F(AlarmTrackerTest, AFaultOfTheServedNodeAlarmsOnlyAfterMoreThanAMinute) {
    tracker.setRepeatInterval(0s);
    ASSERT_EQ(link(kId, false), Lines{});
    EXPECT_EQ(tracker.nextDue(), kStart + 60s + Clock::TimePoint::duration(1));
    EXPECT_EQ(after(60s), Lines{}) << "one minute exactly is not more than a minute";
    EXPECT_EQ(after(1ms), Lines{"start 通信故障报警"});
    EXPECT_EQ(tracker.nextDue(), Clock::kNever);
    EXPECT_EQ(link(kId, false), Lines{}) << "further unanswered reads change nothing";
    EXPECT_EQ(after(10min), Lines{});
    EXPECT_EQ(link(kId, true), Lines{"end 通信恢复"});

    // A short fault, an answer, another short fault: the minute starts again.
    EXPECT_EQ(link(kId, false), Lines{});
    EXPECT_EQ(after(50s), Lines{});
    EXPECT_EQ(link(kId, true), Lines{});
    EXPECT_EQ(link(kId, false), Lines{});
    EXPECT_EQ(after(50s), Lines{});
    EXPECT_EQ(after(11s), Lines{"start 通信故障报警"});
}

TEST_F(AlarmTrackerTest, AnotherNodeAnsweringEndsTheFaultAlarmOfTheOldOne) {
    // Before identification node 1 is polled; a station whose node answers late must not
    // keep the fault of node 1 for ever.
    ASSERT_EQ(link(1, false), Lines{});
    ASSERT_EQ(after(61s), Lines{"start 通信故障报警"});
    ASSERT_EQ(tracker.active().front().pointId, 1);
    EXPECT_EQ(link(kId, false), Lines{"end 通信恢复"});
    EXPECT_FALSE(tracker.anyActive());
    EXPECT_EQ(after(61s), Lines{"start 通信故障报警"}) << "the new node's own fault is timed anew";
    EXPECT_EQ(tracker.active().front().pointId, kId);
}

TEST_F(AlarmTrackerTest, AFaultOfAPointSwitchedOffStartsNothingAndLeavesNothingDue) {
    point().WarnSwitch = 0;
    ASSERT_EQ(link(kId, false), Lines{});
    EXPECT_EQ(after(61s), Lines{});
    EXPECT_EQ(tracker.nextDue(), Clock::kNever) << "a timer would otherwise spin on a past time";
    point().WarnSwitch = 1;
    EXPECT_EQ(link(kId, false), Lines{}) << "looked at again with the next unanswered read";
    EXPECT_EQ(after(1ms), Lines{"start 通信故障报警"});
}

TEST_F(AlarmTrackerTest, AcknowledgementCoversTheAlarmsOfThatMomentAndANewOneSoundsAgain) {
    ASSERT_EQ(read(31.5f, 50.0f).size(), 1u);
    ASSERT_EQ(link(kId, false), Lines{});
    ASSERT_EQ(after(61s).size(), 1u);
    EXPECT_TRUE(tracker.anyUnacknowledged());

    const std::vector<AlarmNotice> first = tracker.acknowledge();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].event, "温度上限报警");
    EXPECT_EQ(first[1].event, kCommFaultText);
    EXPECT_EQ(first[0].pointName, "冷库一");
    EXPECT_FALSE(tracker.anyUnacknowledged());
    EXPECT_TRUE(tracker.acknowledge().empty()) << "nothing is acknowledged twice";

    ASSERT_EQ(link(kId, true).size(), 1u);
    ASSERT_EQ(read(31.5f, 85.0f).size(), 1u);
    EXPECT_TRUE(tracker.anyUnacknowledged()) << "humidity going out too is a new alarm";
    const std::vector<AlarmNotice> second = tracker.acknowledge();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].event, "温度上限/湿度上限报警");
}

TEST_F(AlarmTrackerTest, TheActiveListNamesEachAlarmWithItsStartAndTheCurrentName) {
    EXPECT_TRUE(tracker.active().empty());
    ASSERT_EQ(read(31.5f, 50.0f).size(), 1u);
    const std::time_t started = wallAt();
    now += 30s;
    ASSERT_EQ(read(31.5f, 85.0f).size(), 1u);
    tracker.setName(kId, "冷库二");
    tracker.setName(3, "");
    ASSERT_EQ(link(3, false), Lines{});
    ASSERT_EQ(after(61s).size(), 1u);

    const std::vector<ActiveAlarm> a = tracker.active();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].pointId, 3);
    EXPECT_EQ(a[0].pointName, "监测点3") << "a point without a name has the default one";
    EXPECT_EQ(a[0].kind, AlarmKind::CommFault);
    EXPECT_EQ(a[1].pointId, kId);
    EXPECT_EQ(a[1].pointName, "冷库二");
    EXPECT_EQ(a[1].event, "温度上限/湿度上限报警");
    EXPECT_EQ(a[1].since, started) << "the alarm began with the temperature";
    EXPECT_FALSE(a[1].acknowledged);

    tracker.clear();
    EXPECT_FALSE(tracker.anyActive());
    EXPECT_EQ(read(31.5f, 85.0f).size(), 1u) << "after a clear the next reading starts anew";
}
