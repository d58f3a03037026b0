// The records pages' queries on a real database, the file and the server alike, read by
// their worker in chunks.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/DbHandleKeeper.h"
#include "db/MainConnection.h"
#include "records/RecordFormat.h"
#include "records/RecordQuery.h"
#include "records/RecordQueryRunner.h"
#include "support/DbLockProbe.h"
#include "support/PgCluster.h"
#include "support/RecordRowsFixture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/WaitUntil.h"

using namespace vth;

namespace {

using Runner = RecordQueryRunner<DataRecordRow>;

class RecordQueries : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        std::string reason;
        if (!test::installMainDatabase(GetParam(), reason))
            GTEST_SKIP() << reason;
    }
    void TearDown() override {
        MainConnection().Close();
        CloseIdleDbHandles();
        test::forgetMainDatabase();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    // Runs a query to its end on the calling thread and returns its rows as "ID|SaveTime".
    template <typename Decoder>
    std::vector<std::string> listed(const BoundQuery& q, Decoder decode) {
        DbSession s;
        EXPECT_TRUE(s.ok());
        std::vector<std::string> out;
        EXPECT_TRUE(s.db().ExecuteEach(q.sql, q.params, [&](const RowView& row) {
            const auto r = decode(row);
            out.push_back(std::to_string(r.id) + "|" + SaveTimeOf(r.time));
            return true;
        }));
        return out;
    }

    std::shared_ptr<PointSnapshot> points = std::make_shared<PointSnapshot>();
    test::TempDir dir{true};
};

QueryRequest several(std::vector<int> ids, bool allTime) {
    QueryRequest r;
    r.mode = kSeveralPoints;
    r.ids = std::move(ids);
    r.allTime = allTime;
    r.start = "2016-05-01 08:00:00";
    r.end = "2016-05-01 09:00:00";
    return r;
}

}  // namespace

TEST_P(RecordQueries, SeveralPointsListExactlyTheCheckedIdsInRangeBothEndsIncluded) {
    test::insertSamples({
        {3, "2016-05-01 08:00:00", 20.0, 50.0}, {1, "2016-05-01 09:00:00", 20.0, 50.0},
        {1, "2016-05-01 07:59:59", 20.0, 50.0}, {2, "2016-05-01 08:30:00", 20.0, 50.0},
        {1, "2016-05-01 08:00:00", 20.0, 50.0}, {0, "2016-05-01 08:30:00", 20.0, 50.0},
        {1, "2016-05-01 09:00:01", 20.0, 50.0}, {300, "2016-05-01 08:30:00", 20.0, 50.0},
        {1, "2016-05-01 08:00:00", 20.0, 50.0},  // the same row again: listed once
    });
    DataRowDecoder decode(points);
    EXPECT_EQ(listed(BuildDataQuery(several({1, 3}, false)), decode),
              (std::vector<std::string>{"1|2016-05-01 08:00:00", "1|2016-05-01 09:00:00",
                                        "3|2016-05-01 08:00:00"}));
    EXPECT_EQ(listed(BuildDataQuery(several({1, 3}, true)), decode),
              (std::vector<std::string>{"1|2016-05-01 07:59:59", "1|2016-05-01 08:00:00",
                                        "1|2016-05-01 09:00:00", "1|2016-05-01 09:00:01",
                                        "3|2016-05-01 08:00:00"}));
    // Every one of the 255 rows checked asks for every row there is.
    std::vector<int> all;
    for (int id = 1; id <= 255; ++id) all.push_back(id);
    EXPECT_EQ(listed(BuildDataQuery(several(all, false)), decode).size(), 6u);
    std::vector<int> allBut2 = all;
    allBut2.erase(allBut2.begin() + 1);
    EXPECT_EQ(listed(BuildDataQuery(several(allBut2, false)), decode),
              (std::vector<std::string>{"1|2016-05-01 08:00:00", "1|2016-05-01 09:00:00",
                                        "3|2016-05-01 08:00:00"}));
}

TEST_P(RecordQueries, AlarmQueriesLeaveOutEveryIdNotListed) {
    test::insertAlarms({
        {0, "2016-05-01 08:10:00", "市电断电报警", 0, 0, ""},
        {1, "2016-05-01 08:20:00", "温度上限报警", 31.5, 50.0, "1.5/Normal"},
        {2, "2016-05-01 08:30:00", "温度上限报警", 31.5, 50.0, "1.5/Normal"},
        {3, "2016-05-01 08:40:00", "温度报警解除", 20.0, 50.0, ""},
        {3, "2016-05-01 07:00:00", "温度上限报警", 31.5, 50.0, "1.5/Normal"},
    });
    AlarmRowDecoder decode(points);
    QueryRequest r;
    r.mode = kAlarmSeveralPoints;
    r.ids = {0, 1, 3};
    r.allTime = true;
    EXPECT_EQ(listed(BuildAlarmQuery(r), decode),
              (std::vector<std::string>{"0|2016-05-01 08:10:00", "1|2016-05-01 08:20:00",
                                        "3|2016-05-01 07:00:00", "3|2016-05-01 08:40:00"}));
    r.allTime = false;
    r.start = "2016-05-01 08:10:00";
    r.end = "2016-05-01 08:40:00";
    EXPECT_EQ(listed(BuildAlarmQuery(r), decode),
              (std::vector<std::string>{"0|2016-05-01 08:10:00", "1|2016-05-01 08:20:00",
                                        "3|2016-05-01 08:40:00"}));
    r.ids = {0};
    EXPECT_EQ(listed(BuildAlarmQuery(r), decode),
              (std::vector<std::string>{"0|2016-05-01 08:10:00"}));
    r.mode = kAlarmSinglePoint;
    r.pointId = 3;
    r.allTime = true;
    EXPECT_EQ(listed(BuildAlarmQuery(r), decode),
              (std::vector<std::string>{"3|2016-05-01 07:00:00", "3|2016-05-01 08:40:00"}));
}

TEST_P(RecordQueries, DecodersReadValuesAndJudgeThemWithTheSnapshotsLimits) {
    points->point(1).TempWarnUp = 30.0f;
    points->point(1).RHWarnLow = 20.0f;
    test::insertSamples({{1, "2016-05-01 08:00:00", 30.0, 20.1}});
    // A server column holds numbers only; what reads back from the file's garbage is the
    // same there.
    ASSERT_TRUE(test::execOn(MainDbLocation(),
                             GetParam() == test::Engine::File
                                 ? "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH) VALUES "
                                   "(1, 'garbled', 'abc', '12.5x')"
                                 : "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH) VALUES "
                                   "(1, 'garbled', 0, 12.5)"));
    DbSession s;
    ASSERT_TRUE(s.ok());
    DataRowDecoder decode(points);
    std::vector<DataRecordRow> rows;
    ASSERT_TRUE(s.db().ExecuteEach(sql::kSelectTHDataAll, {}, [&](const RowView& row) {
        rows.push_back(decode(row));
        return true;
    }));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(SaveTimeOf(rows[0].time), "2016-05-01 08:00:00");
    EXPECT_FLOAT_EQ(rows[0].temperature, 30.0f);
    EXPECT_EQ(rows[0].flags, kTempOver);
    EXPECT_FALSE(rows[1].time.valid());
    EXPECT_FLOAT_EQ(rows[1].temperature, 0.0f);  // what atof made of it
    EXPECT_FLOAT_EQ(rows[1].rh, 12.5f);
}

namespace {

// A decoder that stops at one row until the test lets it go on.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool reached = false;
    bool open = false;

    void waitAt() {
        std::unique_lock lock(m);
        reached = true;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    void waitReached() {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return reached; });
    }
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

class RecordRunner : public RecordQueries {
protected:
    void fill(int count) {
        std::vector<test::Sample> rows;
        char t[32];
        for (int i = 0; i < count; ++i) {
            std::snprintf(t, sizeof t, "2016-05-%02d %02d:%02d:%02d", 1 + i / 86400,
                          i / 3600 % 24, i / 60 % 60, i % 60);
            rows.push_back({1 + i % 3, t, 20.0, 50.0});
        }
        test::insertSamples(rows);
    }

    Runner::Decoder gatedAt(std::size_t row, Gate& gate) {
        auto decode = std::make_shared<DataRowDecoder>(points);
        auto n = std::make_shared<std::size_t>(0);
        return [decode, n, row, &gate](const RowView& r) {
            if ((*n)++ == row)
                gate.waitAt();
            return (*decode)(r);
        };
    }

    // Takes events until the one that ends a query of `generation`.
    std::vector<Runner::Event> eventsUntilEnd(Runner& runner, uint64_t generation) {
        std::vector<Runner::Event> all;
        EXPECT_TRUE(test::waitUntil([&] {
            for (auto& e : runner.takeEvents()) all.push_back(std::move(e));
            return !all.empty() && all.back().generation == generation && all.back().outcome;
        }));
        return all;
    }

    std::atomic<int> wakes{0};
};

}  // namespace

TEST_P(RecordRunner, ListsEveryRowInChunksAndEndsOnceWithTheTotal) {
    fill(12345);
    Runner runner([this] { ++wakes; }, 5000);
    const uint64_t g = runner.start(BuildDataQuery(several({1, 2, 3}, true)), DataRowDecoder(points));
    const auto events = eventsUntilEnd(runner, g);
    std::size_t rows = 0;
    std::vector<std::size_t> chunkSizes;
    int ends = 0;
    DataRecordRow previous;
    for (const auto& e : events) {
        EXPECT_EQ(e.generation, g);
        chunkSizes.push_back(e.rows.size());
        for (const DataRecordRow& r : e.rows) {
            EXPECT_TRUE(rows == 0 || previous.id < r.id ||
                        (previous.id == r.id && previous.time < r.time));
            previous = r;
            ++rows;
        }
        EXPECT_EQ(e.total, rows);
        ends += e.outcome.has_value();
    }
    EXPECT_EQ(rows, 12345u);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(events.back().outcome, QueryOutcome::Complete);
    EXPECT_EQ(chunkSizes, (std::vector<std::size_t>{5000, 5000, 2345}));
    EXPECT_GE(wakes.load(), 1);
    EXPECT_TRUE(runner.idle());
}

TEST_P(RecordRunner, CancelStopsAtTheNextRow) {
    fill(100);
    Gate gate;
    Runner runner([this] { ++wakes; }, 8);
    const uint64_t g = runner.start(BuildDataQuery(several({1, 2, 3}, true)), gatedAt(20, gate));
    gate.waitReached();
    runner.cancel();
    gate.release();
    const auto events = eventsUntilEnd(runner, g);
    EXPECT_EQ(events.back().outcome, QueryOutcome::Cancelled);
    EXPECT_EQ(events.back().total, 21u);  // the rows read before, and the one held
    EXPECT_TRUE(test::dbLockFreeForOthers());
}

TEST_P(RecordRunner, ANewQueryStopsTheRunningOneAndOnlyItsRowsFollow) {
    fill(100);
    Gate gate;
    Runner runner([this] { ++wakes; }, 1000);
    const uint64_t first =
        runner.start(BuildDataQuery(several({1, 2, 3}, true)), gatedAt(10, gate));
    gate.waitReached();
    const uint64_t second = runner.start(BuildDataQuery(several({2}, true)), DataRowDecoder(points));
    EXPECT_GT(second, first);
    gate.release();
    const auto events = eventsUntilEnd(runner, second);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().generation, first);
    EXPECT_EQ(events.front().outcome, QueryOutcome::Cancelled);
    std::size_t rowsOfSecond = 0;
    for (const auto& e : events)
        if (e.generation == second)
            for (const auto& r : e.rows) {
                EXPECT_EQ(r.id, 2);
                ++rowsOfSecond;
            }
    EXPECT_EQ(rowsOfSecond, 33u);
    EXPECT_EQ(events.back().outcome, QueryOutcome::Complete);
}

TEST_P(RecordRunner, FailuresEndTheQueryWithTheirOutcomeAndNoRows) {
    Runner runner([this] { ++wakes; });
    ASSERT_TRUE(test::execOn(MainDbLocation(), "DROP TABLE TH_Data"));
    uint64_t g = runner.start(BuildDataQuery(several({1}, true)), DataRowDecoder(points));
    auto events = eventsUntilEnd(runner, g);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].outcome, QueryOutcome::StatementFailed);
    EXPECT_TRUE(events[0].rows.empty());

    CloseIdleDbHandles();
    if (GetParam() == test::Engine::File)
        ASSERT_EQ(std::remove("THDataBase.mdb"), 0);
    else
        ::setenv("VORN_DB_URL", test::PgCluster::shared()->uri("no_such_database").c_str(), 1);
    g = runner.start(BuildDataQuery(several({1}, true)), DataRowDecoder(points));
    events = eventsUntilEnd(runner, g);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].outcome, QueryOutcome::NoConnection);
}

TEST_P(RecordRunner, TheEndIsReportedOnlyAfterTheSessionClosed) {
    fill(50);
    std::mutex m;
    std::vector<Runner::Event> taken;
    std::vector<bool> lockFreeAtEnd;
    Runner* runner = nullptr;
    // Takes the events on the worker itself, as each wake comes: the end must be seen
    // with the worker's session already closed.
    Runner r(
        [&] {
            for (auto& e : runner->takeEvents()) {
                std::lock_guard lock(m);
                if (e.outcome)
                    lockFreeAtEnd.push_back(test::dbLockFreeForOthers());
                taken.push_back(std::move(e));
            }
        },
        10);
    runner = &r;
    r.start(BuildDataQuery(several({1, 2, 3}, true)), DataRowDecoder(points));
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(m);
        return !lockFreeAtEnd.empty();
    }));
    std::lock_guard lock(m);
    EXPECT_EQ(lockFreeAtEnd, std::vector<bool>{true});
    EXPECT_EQ(taken.back().outcome, QueryOutcome::Complete);
    EXPECT_EQ(taken.back().total, 50u);
}

TEST_P(RecordRunner, CancelOfAWaitingQueryEndsItWithoutReadingIt) {
    fill(30);
    Gate gate;
    Runner runner([this] { ++wakes; }, 1000);
    const uint64_t first = runner.start(BuildDataQuery(several({1, 2, 3}, true)), gatedAt(0, gate));
    gate.waitReached();
    const uint64_t second = runner.start(BuildDataQuery(several({1}, true)), DataRowDecoder(points));
    runner.cancel();  // the second has not started: it ends at once
    gate.release();
    auto events = eventsUntilEnd(runner, first);
    // The second's end may come first: it was queued by cancel() itself.
    bool secondEnded = false;
    for (const auto& e : events)
        if (e.generation == second) {
            EXPECT_EQ(e.outcome, QueryOutcome::Cancelled);
            EXPECT_TRUE(e.rows.empty());
            secondEnded = true;
        }
    EXPECT_TRUE(secondEnded);
    EXPECT_EQ(events.back().outcome, QueryOutcome::Cancelled);
    EXPECT_TRUE(test::waitUntil([&] { return runner.idle(); }));
}

namespace {

std::string engineLabel(const ::testing::TestParamInfo<test::Engine>& info) {
    return test::engineName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordQueries,
                         ::testing::Values(test::Engine::File, test::Engine::Server), engineLabel);
INSTANTIATE_TEST_SUITE_P(Engines, RecordRunner,
                         ::testing::Values(test::Engine::File, test::Engine::Server), engineLabel);

}  // namespace
