// The real-time curve's sampling thread, driven by a clock the test moves: one pass per
// second of that clock, none in between, and a clean stop.
#include "views/RealCurveSampler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "support/ManualClock.h"
#include "views/curve/CurveTime.h"

using namespace vth;
using namespace std::chrono_literals;
using RealtimeCurve::AxisRange;
using RealtimeCurve::PlotModel;
using RealtimeCurve::Sample;

namespace {

class RealCurveSamplerTest : public ::testing::Test {
protected:
    RealCurveSamplerTest() : clock(RealtimeCurve::CurveEpoch() + 100000) {
        plot.AddSeries("温度", RealtimeCurve::kPenSolid, RealtimeCurve::kTemperatureColour, 2);
        plot.AddSeries("湿度", RealtimeCurve::kPenSolid, RealtimeCurve::kHumidityColour, 2);
    }

    void make(int pointCount = 1) {
        RealCurveSampler::Hooks hooks;
        hooks.repaint = [this] {
            std::lock_guard l(mutex);
            ++repaints;
        };
        hooks.texts = [this](const RealCurveTexts& t) {
            std::lock_guard l(mutex);
            texts.push_back(t);
        };
        sampler = std::make_unique<RealCurveSampler>(points, pointCount, plot, clock, hooks);
    }

    // Starts sampling and waits until the first pass is done.
    void start(int pointIndex = 0) {
        sampler->Bind(pointIndex);
        sampler->Start();
        ASSERT_TRUE(clock.settle(1));
    }

    // One second of the test's clock, and the pass it brings.
    void tick() {
        clock.advance(1s);
        ASSERT_TRUE(clock.settle(1));
    }

    void reading(float t, float h, int32_t state = kOnline) {
        points[0].Temp = t;
        points[0].RH = h;
        points[0].LinkState = state;
    }

    RealCurveTexts lastTexts() {
        std::lock_guard l(mutex);
        return texts.empty() ? RealCurveTexts{} : texts.back();
    }

    double now() const {
        return static_cast<double>(RealtimeCurve::ToCurveSeconds(clock.wallNow()));
    }

    test::ManualClock clock;
    PointTable points;
    PlotModel plot;
    std::mutex mutex;
    int repaints = 0;
    std::vector<RealCurveTexts> texts;
    std::unique_ptr<RealCurveSampler> sampler;
};

TEST_F(RealCurveSamplerTest, OnePassASecondWithTheLastTenMinutesShown) {
    make();
    reading(21.5, 45.0);
    start();
    EXPECT_EQ(sampler->passes(), 1u);
    EXPECT_EQ(plot.Series(0)->Snapshot(), (std::vector<Sample>{{100000, 21.5, true}}));
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{100000 - 600, 100000}));
    EXPECT_EQ(plot.TimeAxis().homeRange(), plot.TimeAxis().range());

    // Nothing happens before the second is over.
    clock.advance(999ms);
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(sampler->passes(), 1u);
    clock.advance(1ms);
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(sampler->passes(), 2u);

    reading(22.0, 46.5);
    tick();
    const std::vector<Sample> t = plot.Series(0)->Snapshot();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[2], (Sample{now(), 22.0, false}));
    EXPECT_EQ(plot.Series(1)->Snapshot().back().value, 46.5);
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{now() - 600, now()}));
    std::lock_guard l(mutex);
    EXPECT_EQ(repaints, 3);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.back().current, "22.0℃ ， 46.5%");
    EXPECT_EQ(texts.back().stats,
              (CurveStatTexts{"21.5℃ ， 45.0%", "22.0℃ ， 46.5%", "21.7℃ ， 45.5%"}));
}

// A point in the fault state, or without a reading, adds nothing; the next reading
// starts a new segment, so the chart shows a gap instead of a line across it.
TEST_F(RealCurveSamplerTest, AFaultOrAMissingValueLeavesAGap) {
    make();
    reading(20.0, 50.0);
    start();
    tick();
    reading(20.0, 50.0, kCommFault);  // stale values of a point in fault: not a reading
    tick();
    EXPECT_EQ(lastTexts().current, "");
    reading(kNoValue, 50.0);
    tick();
    reading(21.0, kNoValue);
    tick();
    reading(23.0, 55.0);
    tick();
    tick();

    const std::vector<Sample> t = plot.Series(0)->Snapshot();
    ASSERT_EQ(t.size(), 4u);
    for (const Sample& s : t) EXPECT_NE(s.value, kNoValue);
    EXPECT_FALSE(t[1].startsSegment);
    EXPECT_TRUE(t[2].startsSegment);
    EXPECT_EQ(t[2].time, t[1].time + 4);
    EXPECT_FALSE(t[3].startsSegment);
    EXPECT_EQ(plot.Series(1)->Snapshot().size(), 4u);
    // The statistics cover the samples held, before and after the gap.
    EXPECT_EQ(lastTexts().stats.min, "20.0℃ ， 50.0%");
    EXPECT_EQ(lastTexts().stats.max, "23.0℃ ， 55.0%");
}

TEST_F(RealCurveSamplerTest, APointThatNeverAnswersScrollsEmptyWithEmptyTexts) {
    make();
    start();  // the table's values are -100 until a node answers
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(plot.Series(0)->count(), 0);
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{now() - 600, now()}));
    EXPECT_EQ(lastTexts(), RealCurveTexts{});
}

TEST_F(RealCurveSamplerTest, WithoutPointsNothingIsRead) {
    make(0);
    reading(20.0, 50.0);
    start();
    tick();
    EXPECT_EQ(plot.Series(0)->count(), 0);
    EXPECT_EQ(lastTexts(), RealCurveTexts{});
    // Nor with no point bound.
    make(1);
    start(-1);
    EXPECT_EQ(plot.Series(0)->count(), 0);
}

TEST_F(RealCurveSamplerTest, AHiddenLineEmptiesEveryStatisticsText) {
    make();
    reading(20.0, 50.0);
    start();
    plot.Series(0)->SetVisible(false);
    tick();
    const RealCurveTexts t = lastTexts();
    EXPECT_EQ(t.current, "20.0℃ ， 50.0%");
    EXPECT_EQ(t.stats, CurveStatTexts{});
    // The hidden line still takes samples.
    EXPECT_EQ(plot.Series(0)->count(), 2);
}

TEST_F(RealCurveSamplerTest, AfterSixHundredSamplesTheOldestLeaveAndTheStatisticsFollow) {
    make();
    reading(40.0, 90.0);  // the first sample will be pushed out
    start();
    reading(20.0, 50.0);
    for (int i = 0; i < 600; ++i) tick();
    EXPECT_EQ(plot.Series(0)->count(), 600);
    EXPECT_EQ(lastTexts().stats.max, "20.0℃ ， 50.0%");
}

TEST_F(RealCurveSamplerTest, ARebindBetweenPassesClearsTheLinesForTheNewPoint) {
    make();
    reading(20.0, 50.0);
    points[4].Temp = 30.0f;
    points[4].RH = 60.0f;
    points[4].LinkState = kOnline;
    start();
    sampler->BetweenPasses([&] {
        sampler->Bind(4);
        plot.Series(0)->Clear();
        plot.Series(1)->Clear();
    });
    EXPECT_EQ(sampler->boundPoint(), 4);
    tick();
    EXPECT_EQ(plot.Series(0)->Snapshot(), (std::vector<Sample>{{now(), 30.0, false}}));
}

// Stopping wakes the thread out of its wait and joins it; the clock never has to move.
TEST_F(RealCurveSamplerTest, StopEndsTheThreadWithoutWaitingForTheSecond) {
    make();
    start();
    EXPECT_TRUE(sampler->running());
    sampler->Stop();
    EXPECT_FALSE(sampler->running());
    EXPECT_EQ(clock.waiting(), 0u);
    EXPECT_EQ(sampler->passes(), 1u);
    sampler->Start();  // a stopped sampler does not start again
    EXPECT_FALSE(sampler->running());
    sampler.reset();

    // Destroyed while never started, and while running.
    make();
    sampler.reset();
    make();
    start();
    sampler.reset();
    EXPECT_EQ(clock.waiting(), 0u);
}

}  // namespace
