#include "views/HisCurveLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vth;
using RealtimeCurve::AxisRange;
using RealtimeCurve::LineStatistics;
using RealtimeCurve::Sample;

namespace {

// `n` rows a minute apart from `start`, a slow wave, with one hot spike and one cold dip
// in each line where asked.
std::vector<HisChartLineData> rowsOf(std::size_t n, std::size_t spikeAt, std::size_t dipAt,
                                     int32_t start = 1000) {
    std::vector<HisChartLineData> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float wave = static_cast<float>((i * 7) % 50) / 10.0f;  // 0.0 … 4.9
        rows[i] = {start + static_cast<int32_t>(i) * 60, 20.0f + wave, 50.0f + wave};
    }
    if (spikeAt < n) {
        rows[spikeAt].temperature = 85.0f;
        rows[spikeAt].humidity = 99.0f;
    }
    if (dipAt < n) {
        rows[dipAt].temperature = -30.0f;
        rows[dipAt].humidity = 1.0f;
    }
    return rows;
}

bool holds(const std::vector<Sample>& line, const HisChartLineData& row, float value) {
    return std::any_of(line.begin(), line.end(), [&](const Sample& s) {
        return s.time == row.time && s.value == value;
    });
}

bool inTimeOrder(const std::vector<Sample>& line) {
    return std::is_sorted(line.begin(), line.end(),
                          [](const Sample& a, const Sample& b) { return a.time < b.time; });
}

}  // namespace

// However many rows, and wherever the excursions fall, both survive on both lines, the
// lines stay within the buffer and in time order, and the statistics are those of all rows.
TEST(HisCurveLines, ASpikeAndADipSurviveAtEverySize) {
    const struct {
        std::size_t rows;
        std::size_t spike;
        std::size_t dip;
        bool thinned;
    } cases[] = {
        {600, 17, 599, false},       // all drawn as they are
        {601, 0, 600, true},         // the first row over: thinned, ends included
        {3600, 1801, 1802, true},    // next to each other, in one slice
        {3600, 5, 3590, true},
        {1000000, 123457, 876543, true},  // about two years of minutes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const auto rows = rowsOf(c.rows, c.spike, c.dip);
        const HisCurveLines l = BuildHisCurveLines(rows, 0);
        if (c.thinned) {
            EXPECT_LE(l.temperature.size(), 600u);
            EXPECT_GE(l.temperature.size(), 300u);
        } else {
            EXPECT_EQ(l.temperature.size(), c.rows);
        }
        EXPECT_LE(l.humidity.size(), 600u);
        EXPECT_TRUE(holds(l.temperature, rows[c.spike], 85.0f));
        EXPECT_TRUE(holds(l.temperature, rows[c.dip], -30.0f));
        EXPECT_TRUE(holds(l.humidity, rows[c.spike], 99.0f));
        EXPECT_TRUE(holds(l.humidity, rows[c.dip], 1.0f));
        EXPECT_TRUE(inTimeOrder(l.temperature));
        EXPECT_TRUE(inTimeOrder(l.humidity));
        EXPECT_EQ(l.time, (AxisRange{double(rows.front().time), double(rows.back().time)}));
        EXPECT_EQ(l.temperatureStats.min, -30.0);
        EXPECT_EQ(l.temperatureStats.max, 85.0);
        EXPECT_EQ(l.humidityStats.min, 1.0);
        EXPECT_EQ(l.humidityStats.max, 99.0);
        double sum = 0;
        for (const auto& r : rows) sum += r.temperature;
        EXPECT_NEAR(l.temperatureStats.average, sum / double(rows.size()), 1e-9);
    }
}

// The average is of the rows, not of the slice extremes drawn: a wave whose extremes sit
// far from its mean would pull an average of the drawn samples away.
TEST(HisCurveLines, StatisticsComeFromAllRowsNotFromTheDrawnSamples) {
    std::vector<HisChartLineData> rows;
    for (int i = 0; i < 6000; ++i) {
        // Mostly 20.0, with a short 30.0 in every slice of twenty rows.
        const float t = (i % 20 == 10) ? 30.0f : 20.0f;
        rows.push_back({i, t, 50.0f});
    }
    const HisCurveLines l = BuildHisCurveLines(rows, 0);
    EXPECT_NEAR(l.temperatureStats.average, 20.5, 1e-9);
    const LineStatistics drawn = RealtimeCurve::CSeries::StatisticsOf(l.temperature);
    EXPECT_NEAR(drawn.average, 25.0, 0.1);
}

// Against a slice-by-slice count: every slice's lowest and highest row is drawn, and
// nothing else.
TEST(HisCurveLines, ThinningKeepsExactlyEachSlicesExtremes) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-40.0f, 80.0f);
    std::uniform_int_distribution<int> step(0, 90);  // uneven spacing, repeated times too
    std::vector<HisChartLineData> rows;
    int32_t t = 0;
    for (int i = 0; i < 20000; ++i) {
        t += step(random);
        rows.push_back({t, value(random), value(random)});
    }
    const auto thin = ThinMinMax(rows, &HisChartLineData::temperature, kHisCurveSlices);

    const int64_t first = rows.front().time;
    const int64_t span = rows.back().time - first;
    std::vector<Sample> want;
    for (int k = 0; k < kHisCurveSlices; ++k) {
        std::size_t lo = rows.size(), hi = rows.size();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int64_t slice = std::min<int64_t>((rows[i].time - first) * kHisCurveSlices / span,
                                                    kHisCurveSlices - 1);
            if (slice != k)
                continue;
            if (lo == rows.size() || rows[i].temperature < rows[lo].temperature)
                lo = i;
            if (hi == rows.size() || rows[i].temperature > rows[hi].temperature)
                hi = i;
        }
        if (lo == rows.size())
            continue;
        for (std::size_t i : {std::min(lo, hi), std::max(lo, hi)}) {
            want.push_back({double(rows[i].time), rows[i].temperature, false});
            if (lo == hi)
                break;
        }
    }
    EXPECT_EQ(thin, want);
}

TEST(HisCurveLines, NoRowsShowTheLastTwelveHours) {
    const HisCurveLines l = BuildHisCurveLines({}, 100000);
    EXPECT_TRUE(l.temperature.empty());
    EXPECT_TRUE(l.humidity.empty());
    EXPECT_EQ(l.time, (AxisRange{100000 - 43200, 100000}));
    EXPECT_EQ(l.temperatureStats, LineStatistics{});
    EXPECT_EQ(l.humidityStats, LineStatistics{});
}

// One row, or many at one time, would give the time axis no width.
TEST(HisCurveLines, RowsAtASingleTimeGetATimeAxisAroundIt) {
    const std::vector<HisChartLineData> one{{5000, 21.0f, 40.0f}};
    const HisCurveLines l1 = BuildHisCurveLines(one, 0);
    EXPECT_EQ(l1.time, (AxisRange{4940, 5060}));
    EXPECT_EQ(l1.temperature, (std::vector<Sample>{{5000, 21.0, false}}));
    EXPECT_EQ(l1.temperatureStats, (LineStatistics{21.0, 21.0, 21.0}));

    std::vector<HisChartLineData> same(700, {5000, 21.0f, 40.0f});
    same[300].temperature = 25.0f;
    same[400].temperature = 19.0f;
    const HisCurveLines l = BuildHisCurveLines(same, 0);
    EXPECT_EQ(l.time, (AxisRange{4940, 5060}));
    // One slice: its lowest and highest, never the starting values of a scan.
    EXPECT_EQ(l.temperature, (std::vector<Sample>{{5000, 25.0, false}, {5000, 19.0, false}}));
}

TEST(HisCurveLines, TimesSteppingBackStayInTheirSlice) {
    // A clock change can make a later text an earlier time.
    std::vector<HisChartLineData> rows;
    for (int i = 0; i < 1000; ++i) rows.push_back({i * 10, 20.0f, 50.0f});
    rows[500].time = 100;
    rows[500].temperature = 40.0f;
    const auto thin = ThinMinMax(rows, &HisChartLineData::temperature, kHisCurveSlices);
    EXPECT_LE(thin.size(), 600u);
    EXPECT_TRUE(holds(thin, rows[500], 40.0f));
}
