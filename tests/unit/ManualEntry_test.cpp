// The input checks of the manual entry dialog and the samples it makes, without a database.
#include "records/ManualEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "db/DbValue.h"
#include "support/LocalTime.h"

using namespace vth;

namespace {

using test::local;

// Hands out the given numbers in order and counts what was asked.
struct ScriptedRandom {
    std::deque<int> numbers;
    int asked = 0;
    RandomInts fn() {
        return [this] {
            ++asked;
            if (numbers.empty())
                return 0;
            const int r = numbers.front();
            numbers.pop_front();
            return r;
        };
    }
};

MonitorPoint limits(float tLow, float tUp, float hLow, float hUp) {
    MonitorPoint p;
    p.TempWarnLow = tLow;
    p.TempWarnUp = tUp;
    p.RHWarnLow = hLow;
    p.RHWarnUp = hUp;
    return p;
}

const std::time_t kNow = local(2016, 5, 2, 12, 0, 0);

SeriesEntryInput validSeries() {
    SeriesEntryInput in;
    in.pointEntry = 3;
    in.start = local(2016, 5, 1, 8, 0, 0);
    in.end = local(2016, 5, 1, 9, 0, 0);
    in.interval = "30";
    in.temperature = "20";
    in.humidity = "50";
    in.tempVariation = "0.5";
    in.rhVariation = "1";
    return in;
}

SingleEntryInput validSingle() {
    SingleEntryInput in;
    in.pointEntry = 3;
    in.time = local(2016, 5, 1, 8, 0, 0);
    in.temperature = "25.3";
    in.humidity = "60.1";
    return in;
}

std::vector<std::string> timesOf(const std::vector<ManualSample>& samples) {
    std::vector<std::string> out;
    for (const auto& s : samples) out.push_back(s.saveTime);
    return out;
}

}  // namespace

TEST(ManualEntryParse, ValidFieldsGiveTheValues) {
    const auto series = ParseSeriesEntry(validSeries(), kNow);
    ASSERT_TRUE(series.ok()) << series.message;
    EXPECT_EQ(series.values.pointId, 3);
    EXPECT_EQ(series.values.intervalMinutes, 30);
    EXPECT_DOUBLE_EQ(series.values.temperature, 20.0);
    EXPECT_DOUBLE_EQ(series.values.tempVariation, 0.5);

    SingleEntryInput in = validSingle();
    in.temperature = " +25.3 ";
    in.humidity = "-0.5";
    const auto single = ParseSingleEntry(in, kNow);
    ASSERT_TRUE(single.ok()) << single.message;
    EXPECT_DOUBLE_EQ(single.values.temperature, 25.3);
    EXPECT_DOUBLE_EQ(single.values.humidity, -0.5);
    EXPECT_EQ(single.values.pointId, 3);
}

TEST(ManualEntryParse, SeriesRefusals) {
    struct Case {
        const char* what;
        void (*change)(SeriesEntryInput&);
        EntryField field;
        const char* message;
    };
    const Case cases[] = {
        {"no point", [](SeriesEntryInput& in) { in.pointEntry = 0; }, EntryField::Point,
         "请选择监测点！"},
        {"point past 50", [](SeriesEntryInput& in) { in.pointEntry = 51; }, EntryField::Point,
         "请选择监测点！"},
        {"end before start", [](SeriesEntryInput& in) { std::swap(in.start, in.end); },
         EntryField::SeriesStart, "请选择正确的时间!\r\n开始时间必须在结束时间之前!"},
        {"end equal to start", [](SeriesEntryInput& in) { in.end = in.start; },
         EntryField::SeriesStart, "请选择正确的时间!\r\n开始时间必须在结束时间之前!"},
        {"end in the future", [](SeriesEntryInput& in) { in.end = kNow + 1; },
         EntryField::SeriesEnd, "请选择正确的时间!\r\n结束时间不能大于当前时间!"},
        {"interval 0", [](SeriesEntryInput& in) { in.interval = "0"; }, EntryField::Interval,
         kIntervalText},
        {"negative interval", [](SeriesEntryInput& in) { in.interval = "-5"; },
         EntryField::Interval, kIntervalText},
        {"interval with a decimal", [](SeriesEntryInput& in) { in.interval = "1.5"; },
         EntryField::Interval, "请输入一个整数。"},
        {"interval as text", [](SeriesEntryInput& in) { in.interval = "abc"; },
         EntryField::Interval, "请输入一个整数。"},
        {"interval past int", [](SeriesEntryInput& in) { in.interval = "99999999999"; },
         EntryField::Interval, "请输入一个整数。"},
        {"empty temperature", [](SeriesEntryInput& in) { in.temperature = ""; },
         EntryField::BaseTemperature, "请输入一个数字。"},
        {"letters after a number", [](SeriesEntryInput& in) { in.humidity = "50abc"; },
         EntryField::BaseHumidity, "请输入一个数字。"},
        {"two points", [](SeriesEntryInput& in) { in.tempVariation = "0.5.1"; },
         EntryField::TempVariation, "请输入一个数字。"},
        {"not a number", [](SeriesEntryInput& in) { in.rhVariation = "nan"; },
         EntryField::RHVariation, "请输入一个数字。"},
        {"infinite", [](SeriesEntryInput& in) { in.temperature = "inf"; },
         EntryField::BaseTemperature, "请输入一个数字。"},
        {"beyond what a node reports", [](SeriesEntryInput& in) { in.temperature = "3276.8"; },
         EntryField::BaseTemperature, "温度超出范围(-3276.8～3276.7)！"},
        {"negative variation", [](SeriesEntryInput& in) { in.rhVariation = "-1"; },
         EntryField::RHVariation, kNegativeVariationText},
        // 100,000 minutes at 1 minute: 100,001 samples.
        {"one sample too many",
         [](SeriesEntryInput& in) {
             in.interval = "1";
             in.start = in.end - 100000 * 60;
         },
         EntryField::Interval, kTooManySamplesText},
        {"years at one minute",
         [](SeriesEntryInput& in) {
             in.interval = "1";
             in.start = local(1990, 1, 1, 0, 0, 0);
         },
         EntryField::Interval, kTooManySamplesText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeriesEntryInput in = validSeries();
        c.change(in);
        const auto r = ParseSeriesEntry(in, kNow);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.badField, c.field);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(ManualEntryParse, SeriesLimitsAreInclusive) {
    SeriesEntryInput in = validSeries();
    in.interval = "1";
    in.start = in.end - 99999 * 60;  // exactly 100,000 samples
    const auto most = ParseSeriesEntry(in, kNow);
    ASSERT_TRUE(most.ok()) << most.message;
    EXPECT_EQ(SeriesSampleCount(most.values.start, most.values.end, 1), kMaxSeriesSamples);

    in = validSeries();
    in.end = kNow;  // ending now is allowed
    in.start = kNow - 60;
    in.interval = "1";
    in.tempVariation = "0";
    in.temperature = "-3276.8";
    EXPECT_TRUE(ParseSeriesEntry(in, kNow).ok());
}

TEST(ManualEntryParse, SingleRefusals) {
    struct Case {
        const char* what;
        void (*change)(SingleEntryInput&);
        EntryField field;
        const char* message;
    };
    const Case cases[] = {
        {"no point", [](SingleEntryInput& in) { in.pointEntry = 0; }, EntryField::Point,
         "请选择监测点！"},
        {"one second in the future", [](SingleEntryInput& in) { in.time = kNow + 1; },
         EntryField::Time, "请选择正确的时间!\r\n补数据时间不能大于当前时间!"},
        // The time is judged before the point.
        {"future and no point",
         [](SingleEntryInput& in) {
             in.time = kNow + 3600;
             in.pointEntry = 0;
         },
         EntryField::Time, "请选择正确的时间!\r\n补数据时间不能大于当前时间!"},
        {"text temperature", [](SingleEntryInput& in) { in.temperature = "二十"; },
         EntryField::Temperature, "请输入一个数字。"},
        {"empty humidity", [](SingleEntryInput& in) { in.humidity = "  "; }, EntryField::Humidity,
         "请输入一个数字。"},
        {"quote in a number", [](SingleEntryInput& in) { in.humidity = "50'"; },
         EntryField::Humidity, "请输入一个数字。"},
        {"humidity too large", [](SingleEntryInput& in) { in.humidity = "1e6"; },
         EntryField::Humidity, "湿度超出范围(-3276.8～3276.7)！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingleEntryInput in = validSingle();
        c.change(in);
        const auto r = ParseSingleEntry(in, kNow);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.badField, c.field);
        EXPECT_EQ(r.message, c.message);
    }
    SingleEntryInput atNow = validSingle();
    atNow.time = kNow;
    EXPECT_TRUE(ParseSingleEntry(atNow, kNow).ok());
}

TEST(ManualEntrySamples, SingleSampleAtMidnightMovesOneSecond) {
    const MonitorPoint p = limits(10, 30, 20, 80);
    struct Case {
        std::time_t time;
        const char* stored;
    };
    const Case cases[] = {
        {local(2016, 5, 1, 0, 0, 0), "2016-05-01 00:00:01"},
        {local(2016, 5, 1, 0, 0, 5), "2016-05-01 00:00:05"},
        {local(2016, 5, 1, 12, 0, 0), "2016-05-01 12:00:00"},
        {local(2016, 5, 1, 23, 59, 59), "2016-05-01 23:59:59"},
    };
    for (const Case& c : cases) {
        const ManualSample s = MakeSingleSample({3, c.time, 20.0, 50.0}, p);
        EXPECT_EQ(s.saveTime, c.stored);
        EXPECT_EQ(s.pointId, 3);
    }
}

TEST(ManualEntrySamples, SeriesTimes) {
    const MonitorPoint p = limits(10, 30, 20, 80);
    struct Case {
        std::time_t start, end;
        int interval;
        std::vector<std::string> times;
    };
    const Case cases[] = {
        {local(2016, 5, 1, 8, 0, 0),
         local(2016, 5, 1, 9, 0, 0),
         30,
         {"2016-05-01 08:00:00", "2016-05-01 08:30:00", "2016-05-01 09:00:00"}},
        {local(2016, 5, 1, 0, 0, 0),
         local(2016, 5, 1, 1, 0, 0),
         30,
         {"2016-05-01 00:00:01", "2016-05-01 00:30:01", "2016-05-01 01:00:01"}},
        {local(2016, 5, 1, 8, 0, 0), local(2016, 5, 1, 8, 29, 59), 30, {"2016-05-01 08:00:00"}},
        // Less than a whole minute still gives the first sample.
        {local(2016, 5, 1, 8, 0, 0), local(2016, 5, 1, 8, 0, 59), 1, {"2016-05-01 08:00:00"}},
        // Only the first sample leaves midnight; a later one may fall on it.
        {local(2016, 4, 30, 23, 30, 0),
         local(2016, 5, 1, 0, 30, 0),
         30,
         {"2016-04-30 23:30:00", "2016-05-01 00:00:00", "2016-05-01 00:30:00"}},
        {local(2016, 5, 1, 8, 0, 0),
         local(2016, 5, 1, 10, 59, 0),
         60,
         {"2016-05-01 08:00:00", "2016-05-01 09:00:00", "2016-05-01 10:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times.front());
        SeriesEntry e;
        e.pointId = 7;
        e.start = c.start;
        e.end = c.end;
        e.intervalMinutes = c.interval;
        e.temperature = 20.0;
        e.humidity = 50.0;
        ScriptedRandom random;
        const auto samples = MakeSeriesSamples(e, p, random.fn());
        EXPECT_EQ(timesOf(samples), c.times);
        EXPECT_EQ(SeriesSampleCount(c.start, c.end, c.interval),
                  static_cast<int64_t>(c.times.size()));
        for (const auto& s : samples) {
            EXPECT_EQ(s.pointId, 7);
            EXPECT_DOUBLE_EQ(s.temperature, 20.0);
            EXPECT_FALSE(s.alarm);
        }
    }
    EXPECT_EQ(SeriesSampleCount(0, 3600, 0), 0);
    EXPECT_EQ(SeriesSampleCount(0, 3600, -1), 0);
}

TEST(ManualEntrySamples, VariationIsCutToTenths) {
    const struct {
        double variation;
        int tenths;
    } cases[] = {{0.0, 0}, {0.05, 0},  {0.09, 0}, {0.1, 1},    {0.5, 5},
                 {0.7, 7}, {1.99, 19}, {2.3, 23}, {12.34, 123}};
    for (const auto& c : cases) EXPECT_EQ(VariationTenths(c.variation), c.tenths) << c.variation;
}

TEST(ManualEntrySamples, VariedValueSpansBaseMinusToBasePlusLessATenth) {
    const struct {
        double base;
        int tenths;
        int r;
        double value;
    } cases[] = {
        {20.0, 5, 0, 19.5},   {20.0, 5, 9, 20.4},     {20.0, 5, 10, 19.5},
        {20.0, 5, 5, 20.0},   {20.0, 5, 32767, 20.2}, {20.0, 0, 12345, 20.0},
        {-5.0, 10, 19, -4.1}, {50.0, 1, 1, 50.0},     {50.0, 1, 0, 49.9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(OneDecimal(VariedValue(c.base, c.tenths, c.r)), c.value)
            << c.base << " " << c.tenths << " " << c.r;
}

TEST(ManualEntrySamples, TwoNumbersPerSampleTemperatureFirst) {
    SeriesEntry e;
    e.pointId = 1;
    e.start = local(2016, 5, 1, 8, 0, 0);
    e.end = local(2016, 5, 1, 8, 2, 0);
    e.intervalMinutes = 1;
    e.temperature = 20.0;
    e.humidity = 50.0;
    e.tempVariation = 0.5;
    e.rhVariation = 0.0;  // a number is still drawn for it
    ScriptedRandom random{{0, 7, 9, 7, 5, 7}};
    const auto samples = MakeSeriesSamples(e, limits(10, 30, 20, 80), random.fn());
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(random.asked, 6);
    EXPECT_DOUBLE_EQ(samples[0].temperature, 19.5);
    EXPECT_DOUBLE_EQ(samples[1].temperature, 20.4);
    EXPECT_DOUBLE_EQ(samples[2].temperature, 20.0);
    for (const auto& s : samples) EXPECT_DOUBLE_EQ(s.humidity, 50.0);
}

TEST(ManualEntrySamples, SeededSeriesStaysInItsBandAndRepeats) {
    SeriesEntry e;
    e.pointId = 2;
    e.start = local(2016, 1, 1, 8, 0, 0);
    e.end = e.start + 2000 * 60;
    e.intervalMinutes = 1;
    e.temperature = 20.0;
    e.humidity = 50.0;
    e.tempVariation = 0.5;
    e.rhVariation = 0.05;  // counts as 0
    const MonitorPoint p = limits(10, 30, 20, 80);
    const auto a = MakeSeriesSamples(e, p, SeededRandom(1234));
    const auto b = MakeSeriesSamples(e, p, SeededRandom(1234));
    ASSERT_EQ(a.size(), 2001u);
    std::set<double> seen;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].temperature, b[i].temperature);
        EXPECT_DOUBLE_EQ(a[i].humidity, 50.0);
        seen.insert(a[i].temperature);
    }
    const std::set<double> band = {19.5, 19.6, 19.7, 19.8, 19.9, 20.0, 20.1, 20.2, 20.3, 20.4};
    EXPECT_EQ(seen, band);

    const RandomInts r = SeededRandom(99);
    for (int i = 0; i < 10000; ++i) {
        const int v = r();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

// A series of three whose values meet the limits in different ways.
TEST(ManualEntrySamples, OutOfLimitSamplesCarryTheirAlarmEvents) {
    SeriesEntry e;
    e.pointId = 3;
    e.start = local(2016, 5, 1, 8, 0, 0);
    e.end = local(2016, 5, 1, 9, 0, 0);
    e.intervalMinutes = 30;
    e.temperature = 20.0;
    e.tempVariation = 15.0;  // T = 20 + (r % 300 − 150) / 10
    e.humidity = 50.0;
    e.rhVariation = 40.0;  // H = 50 + (r % 800 − 400) / 10
    ScriptedRandom random{{150, 400, 250, 400, 0, 750}};
    const auto s = MakeSeriesSamples(e, limits(10, 30, 20, 80), random.fn());
    ASSERT_EQ(s.size(), 3u);
    EXPECT_DOUBLE_EQ(s[0].temperature, 20.0);
    EXPECT_FALSE(s[0].alarm);
    EXPECT_DOUBLE_EQ(s[1].temperature, 30.0);
    ASSERT_TRUE(s[1].alarm);
    EXPECT_EQ(s[1].alarm->event, "温度上限报警");
    EXPECT_EQ(s[1].alarm->deviation, "0.0/Normal");
    EXPECT_DOUBLE_EQ(s[2].temperature, 5.0);
    EXPECT_DOUBLE_EQ(s[2].humidity, 85.0);
    ASSERT_TRUE(s[2].alarm);
    EXPECT_EQ(s[2].alarm->event, "温度下限/湿度上限报警");
    EXPECT_EQ(s[2].alarm->deviation, "-5.0/5.0");
}

// The event follows the value as stored, so it agrees with the list's colours: 29.96
// is stored as 30.0, which is the limit.
TEST(ManualEntrySamples, EventJudgesTheStoredValue) {
    const MonitorPoint p = limits(10, 30, 20, 80);
    const ManualSample s = MakeManualSample(p, 1, local(2016, 5, 1, 8, 0, 0), 29.96, 50.04);
    EXPECT_DOUBLE_EQ(s.temperature, 30.0);
    EXPECT_DOUBLE_EQ(s.humidity, 50.0);
    ASSERT_TRUE(s.alarm);
    EXPECT_EQ(s.alarm->event, "温度上限报警");
    EXPECT_FALSE(MakeManualSample(p, 1, 0, 29.94, 50.0).alarm);
}

TEST(ManualEntryTexts, MainsEvents) {
    EXPECT_STREQ(MainsEventText(MainsEvent::PowerFailed), "市电断电报警");
    EXPECT_STREQ(MainsEventText(MainsEvent::PowerRestored), "市电恢复正常");
}
