// The history curve's query thread on a real database file: the rows of a period or of
// all time become the chart's lines, failures become posted messages.
#include "views/HisCurveQueryThread.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>

#include "db/DbHandleKeeper.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "support/DbLockProbe.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/WaitUntil.h"
#include "views/SaveTimeReader.h"
#include "views/curve/CurveTime.h"

using namespace vth;
using RealtimeCurve::AxisRange;
using RealtimeCurve::PlotModel;
using RealtimeCurve::Sample;

namespace {

struct Row {
    int id;
    std::string time;
    double temperature;
    double rh;
};

double curve(const std::string& text) {
    return static_cast<double>(*SaveTimeReader().curveSeconds(text));
}

std::string timeText(int64_t curveSeconds) {
    return SaveTimeText(RealtimeCurve::CurveEpoch() + curveSeconds);
}

class HisCurveQueryThreadTest : public ::testing::Test {
protected:
    HisCurveQueryThreadTest() : clock(RealtimeCurve::CurveEpoch() + 200000) {
        test::makeInstalledDatabase();
        plot.AddSeries("温度", RealtimeCurve::kPenSolid, RealtimeCurve::kTemperatureColour, 2);
        plot.AddSeries("湿度", RealtimeCurve::kPenSolid, RealtimeCurve::kHumidityColour, 2);
        HisCurveQueryThread::Hooks hooks;
        hooks.repaint = [this] {
            std::lock_guard l(mutex);
            ++repaints;
        };
        hooks.texts = [this](const CurveStatTexts& t) {
            std::lock_guard l(mutex);
            texts = t;
        };
        hooks.done = [this] {
            std::lock_guard l(mutex);
            ++done;
        };
        thread = std::make_unique<HisCurveQueryThread>(plot, notifier, clock, hooks);
    }
    ~HisCurveQueryThreadTest() override {
        thread.reset();
        MainConnection().Close();
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    void insert(const std::vector<Row>& rows) {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
        for (const Row& r : rows)
            ASSERT_FALSE(s.db()
                             .Execute(sql::kInsertTHData,
                                      {std::int64_t{r.id}, r.time, r.temperature, r.rh})
                             .isNull());
        ASSERT_FALSE(s.db().Execute(sql::kCommit).isNull());
    }

    // Runs one request to its end.
    void run(const HisCurveRequest& r) {
        const auto before = thread->finished();
        ASSERT_TRUE(thread->Start(r));
        ASSERT_TRUE(test::waitUntil([&] { return thread->finished() == before + 1; }));
        ASSERT_TRUE(test::waitUntil([&] {
            std::lock_guard l(mutex);
            return done == static_cast<int>(before) + 1;
        }));
    }

    static HisCurveRequest period(int id, const std::string& from, const std::string& to) {
        HisCurveRequest r;
        r.pointId = id;
        r.start = RealtimeCurve::CurveEpoch() + static_cast<std::time_t>(curve(from));
        r.end = RealtimeCurve::CurveEpoch() + static_cast<std::time_t>(curve(to));
        return r;
    }

    std::vector<double> values(int line) {
        std::vector<double> out;
        for (const Sample& s : plot.Series(line)->Snapshot()) out.push_back(s.value);
        return out;
    }

    test::TempDir dir{true};
    test::ManualClock clock;
    test::ProbingNotifier notifier;
    std::atomic<bool> firstZoom{false};
    PlotModel plot{&firstZoom};
    std::mutex mutex;
    int repaints = 0;
    int done = 0;
    CurveStatTexts texts;
    std::unique_ptr<HisCurveQueryThread> thread;
};

TEST_F(HisCurveQueryThreadTest, APeriodTakesItsRowsWithBothBoundsIncluded) {
    insert({{1, "2016-05-01 07:59:59", 10.0, 10.0},
            {1, "2016-05-01 08:00:00", 20.0, 40.0},
            {1, "2016-05-01 08:30:00", 24.0, 44.0},
            {2, "2016-05-01 08:40:00", 99.0, 99.0},  // another point
            {1, "2016-05-01 09:00:00", 22.5, 42.5},
            {1, "2016-05-01 09:00:01", 10.0, 10.0}});
    run(period(1, "2016-05-01 08:00:00", "2016-05-01 09:00:00"));

    EXPECT_EQ(values(0), (std::vector<double>{20.0, 24.0, 22.5}));
    EXPECT_EQ(values(1), (std::vector<double>{40.0, 44.0, 42.5}));
    EXPECT_EQ(plot.Series(0)->Snapshot().front().time, curve("2016-05-01 08:00:00"));
    EXPECT_EQ(plot.TimeAxis().range(),
              (AxisRange{curve("2016-05-01 08:00:00"), curve("2016-05-01 09:00:00")}));
    std::lock_guard l(mutex);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(texts, (CurveStatTexts{"20.0℃ ， 40.0%", "24.0℃ ， 44.0%", "22.2℃ ， 42.2%"}));
    EXPECT_TRUE(notifier.messages().empty());
    EXPECT_FALSE(thread->busy());
}

// A year of minutes of one point: the lines are thinned to the buffer, the hot hour and
// the cold minute are both on them, and the statistics are those of every row.
TEST_F(HisCurveQueryThreadTest, AllTimeThinsAndKeepsTheExcursions) {
    std::vector<Row> rows;
    const int64_t start = 86400 * 800;
    for (int i = 0; i < 3600; ++i) {
        double t = 20.0 + (i % 10) * 0.1;
        if (i == 1234)
            t = 45.5;
        if (i == 2345)
            t = -18.5;
        rows.push_back({1, timeText(start + i * 60), t, 50.0});
    }
    rows.push_back({1, "not a time", 99.0, 99.0});  // skipped
    insert(rows);
    HisCurveRequest r;
    r.pointId = 1;
    r.allTime = true;
    run(r);

    const std::vector<double> t = values(0);
    EXPECT_LE(t.size(), 600u);
    EXPECT_GE(t.size(), 300u);
    EXPECT_EQ(std::count(t.begin(), t.end(), 45.5), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), -18.5), 1);
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{double(start), double(start + 3599 * 60)}));
    std::lock_guard l(mutex);
    EXPECT_EQ(texts.min, "-18.5℃ ， 50.0%");
    EXPECT_EQ(texts.max, "45.5℃ ， 50.0%");
    // (3600 · 20.45 - 20.4 + 45.5 - 20.5 - 18.5) / 3600 = 20.446
    EXPECT_EQ(texts.avg, "20.4℃ ， 50.0%");
}

TEST_F(HisCurveQueryThreadTest, NoRowsLeaveEmptyLinesAndShowTheLastTwelveHours) {
    insert({{1, "2016-05-01 08:00:00", 20.0, 40.0}});
    run(period(1, "2017-01-01 00:00:00", "2017-01-02 00:00:00"));
    EXPECT_EQ(plot.Series(0)->count(), 0);
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{200000 - 43200, 200000}));
    std::lock_guard l(mutex);
    EXPECT_EQ(texts, CurveStatTexts{});
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(HisCurveQueryThreadTest, ADatabaseThatCannotBeOpenedIsSaidWithTheLockReleased) {
    std::filesystem::remove("THDataBase.mdb");
    HisCurveRequest r;
    r.pointId = 1;
    r.allTime = true;
    run(r);
    ASSERT_TRUE(notifier.waitForMessage(kHisCurveConnectError));
    EXPECT_EQ(notifier.lockFreeAtMessage, (std::vector<bool>{true}));
    EXPECT_EQ(plot.Series(0)->count(), 0);
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{200000 - 43200, 200000}));
}

TEST_F(HisCurveQueryThreadTest, AFailedStatementIsSaidWithTheLockReleased) {
    ASSERT_TRUE(test::execOn("THDataBase.mdb", "DROP TABLE TH_Data"));
    CloseIdleDbHandles();
    run(period(1, "2016-05-01 08:00:00", "2016-05-01 09:00:00"));
    ASSERT_TRUE(notifier.waitForMessage(kHisCurveQueryError));
    EXPECT_EQ(notifier.lockFreeAtMessage, (std::vector<bool>{true}));
    EXPECT_EQ(plot.Series(0)->count(), 0);
}

TEST_F(HisCurveQueryThreadTest, APointWithoutIdQueriesNothing) {
    std::filesystem::remove("THDataBase.mdb");  // would say so if it were asked
    plot.TimeAxis().SetRange(1, 2);
    run(HisCurveRequest{});
    EXPECT_TRUE(notifier.messages().empty());
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{1, 2}));
    std::lock_guard l(mutex);
    EXPECT_EQ(repaints, 0);
}

TEST_F(HisCurveQueryThreadTest, ASecondRequestIsRefusedWhileTheFirstRuns) {
    insert({{1, "2016-05-01 08:00:00", 20.0, 40.0}});
    HisCurveRequest r;
    r.pointId = 1;
    r.allTime = true;
    {
        // The query waits for the lock the test holds.
        std::unique_lock held(DbLock());
        ASSERT_TRUE(thread->Start(r));
        EXPECT_TRUE(thread->busy());
        EXPECT_FALSE(thread->Start(r));
    }
    ASSERT_TRUE(test::waitUntil([&] { return thread->finished() == 1; }));
    EXPECT_FALSE(thread->busy());
    EXPECT_EQ(plot.Series(0)->count(), 1);  // one query, one row
}

TEST_F(HisCurveQueryThreadTest, AHiddenLineEmptiesTheStatisticsTexts) {
    insert({{1, "2016-05-01 08:00:00", 20.0, 40.0}});
    plot.Series(1)->SetVisible(false);
    HisCurveRequest r;
    r.pointId = 1;
    r.allTime = true;
    run(r);
    EXPECT_EQ(plot.Series(1)->count(), 1);
    std::lock_guard l(mutex);
    EXPECT_EQ(texts, CurveStatTexts{});
}

}  // namespace
