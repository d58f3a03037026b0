#include "views/curve/CSeries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vth::RealtimeCurve;

namespace {

CSeries line() {
    return CSeries("温度", kPenSolid, kTemperatureColour, 2);
}

}  // namespace

TEST(CSeries, The601stSampleDropsTheOldestAndKeepsTheOrder) {
    CSeries s("温度", kPenSolid, kTemperatureColour, 2);
    for (int i = 0; i < CSeries::kCapacity; ++i) s.Append(i, 100.0 + i);
    ASSERT_EQ(s.count(), 600);
    EXPECT_EQ(s.Snapshot().front(), (Sample{0, 100.0, false}));

    s.Append(600, 700.0);
    const std::vector<Sample> after = s.Snapshot();
    ASSERT_EQ(after.size(), 600u);
    EXPECT_EQ(s.count(), 600);
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(after[static_cast<std::size_t>(i)].time, i + 1) << i;
        EXPECT_EQ(after[static_cast<std::size_t>(i)].value, 101.0 + i) << i;
    }
}

TEST(CSeries, ClearEmptiesAndTheBufferTakesSamplesAgain) {
    CSeries s("湿度", kPenSolid, kHumidityColour, 2);
    for (int i = 0; i < 700; ++i) s.Append(i, i);
    s.Clear();
    EXPECT_EQ(s.count(), 0);
    EXPECT_TRUE(s.Snapshot().empty());
    s.Append(5, 6, true);
    EXPECT_EQ(s.Snapshot(), (std::vector<Sample>{{5, 6, true}}));
}

TEST(CSeries, StatisticsInSinglePrecisionAndNoneForNoSamples) {
    EXPECT_EQ(CSeries::StatisticsOf({}), (LineStatistics{-100.0, -100.0, -100.0}));
    const std::vector<Sample> one{{0, 23.4}};
    const LineStatistics s1 = CSeries::StatisticsOf(one);
    EXPECT_EQ(s1.min, static_cast<double>(23.4f));
    EXPECT_EQ(s1.max, static_cast<double>(23.4f));
    EXPECT_EQ(s1.average, static_cast<double>(23.4f));

    const std::vector<Sample> some{{0, 20.0}, {1, -5.5}, {2, 25.0}, {3, 0.5}};
    const LineStatistics s = CSeries::StatisticsOf(some);
    EXPECT_EQ(s.min, -5.5);
    EXPECT_EQ(s.max, 25.0);
    EXPECT_EQ(s.average, 10.0);
}

// A painter copying the buffer while a thread appends must see a whole buffer: times in
// order, one a step, each value equal to its time.
TEST(CSeries, SnapshotsTakenWhileAThreadAppendsAreWholeBuffers) {
    CSeries s("温度", kPenSolid, kTemperatureColour, 2);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) s.Append(i, i);
        done = true;
    });
    int checked = 0;
    while (!done || checked == 0) {
        const std::vector<Sample> snap = s.Snapshot();
        for (std::size_t k = 1; k < snap.size(); ++k) {
            ASSERT_EQ(snap[k].time, snap[k - 1].time + 1);
            ASSERT_EQ(snap[k].value, snap[k].time);
        }
        ASSERT_LE(snap.size(), 600u);
        ++checked;
    }
    writer.join();
    EXPECT_EQ(s.Snapshot().back().time, 19999);
}

TEST(CSeries, StartsVisibleWithTheLookItWasGiven) {
    CSeries s = line();
    EXPECT_TRUE(s.visible());
    EXPECT_EQ(s.name(), "温度");
    EXPECT_EQ(s.colour(), (CurveColour{210, 0, 6}));
    EXPECT_EQ(s.penWidth(), 2);
    EXPECT_EQ(s.statistics(), LineStatistics{});
    s.SetVisible(false);
    EXPECT_FALSE(s.visible());
}
