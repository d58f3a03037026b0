// The shift of out-of-limit values on a real database: the four statements per point,
// all or nothing, one audit row per changed row, and the count the operator confirms.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "records/JobProgress.h"
#include "settings/ValueShift.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

constexpr std::time_t kNow = 1700000000;

class ValueShiftDb : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        // Wide limits everywhere, so only the points a test narrows have rows out.
        for (MonitorPoint& p : points.points) {
            p.TempWarnUp = 1000.0f;
            p.TempWarnLow = -1000.0f;
            p.RHWarnUp = 1000.0f;
            p.RHWarnLow = -1000.0f;
        }
    }

    void limits(int id, float tUp, float tLow, float hUp, float hLow) {
        MonitorPoint& p = points[static_cast<std::size_t>(id - 1)];
        p.TempWarnUp = tUp;
        p.TempWarnLow = tLow;
        p.RHWarnUp = hUp;
        p.RHWarnLow = hLow;
    }

    void insert(int id, const std::string& time, double t, double h) {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql::kInsertTHData, {std::int64_t{id}, time, t, h}).isNull());
    }

    std::vector<test::SampleRow> rows() { return test::readSamples("./THDataBase.mdb"); }

    std::vector<AuditEntry> shiftRows() {
        DbSession s;
        std::vector<AuditEntry> out;
        for (const AuditRow& r : ReadAuditRows(s.db(), "", "9999-12-31 23:59:59"))
            if (r.entry.action == audit::kValueShift)
                out.push_back(r.entry);
        return out;
    }

    ShiftResult count(ShiftAmounts a) { return CountShift(ShiftLimitsOf(points), a); }
    ShiftResult run(ShiftAmounts a, int64_t confirmed, JobProgress* progress = nullptr) {
        return RunShift(ShiftLimitsOf(points), a, confirmed, 2, kNow, progress);
    }

    test::TempDir dir{true};
    PointTable points;
};

TEST_F(ValueShiftDb, RowsAtOrBeyondTheLimitsMoveBackAndEachIsRecorded) {
    limits(1, 35.0f, 10.0f, 90.0f, 20.0f);
    insert(1, "2024-01-01 00:00:00", 8.0, 50.0);
    insert(1, "2024-01-01 00:10:00", 35.0, 50.0);
    insert(1, "2024-01-01 00:20:00", 20.0, 50.0);
    insert(1, "2024-01-01 00:30:00", 20.0, 95.5);

    const ShiftResult counted = count({5.0, 2.0});
    EXPECT_EQ(counted.outcome, ShiftOutcome::Done);
    EXPECT_EQ(counted.rows, 3);
    const ShiftResult done = run({5.0, 2.0}, counted.rows);
    EXPECT_EQ(done.outcome, ShiftOutcome::Done);
    EXPECT_EQ(done.rows, 3);

    EXPECT_EQ(rows(), (std::vector<test::SampleRow>{{1, "2024-01-01 00:00:00", 13.0, 50.0},
                                                    {1, "2024-01-01 00:10:00", 30.0, 50.0},
                                                    {1, "2024-01-01 00:20:00", 20.0, 50.0},
                                                    {1, "2024-01-01 00:30:00", 20.0, 93.5}}));
    const auto audit = shiftRows();
    ASSERT_EQ(audit.size(), 3u);
    const struct {
        const char* time;
        const char* oldValue;
        const char* newValue;
    } want[] = {{"2024-01-01 00:00:00", "8.0/50.0", "13.0/50.0"},
                {"2024-01-01 00:10:00", "35.0/50.0", "30.0/50.0"},
                {"2024-01-01 00:30:00", "20.0/95.5", "20.0/93.5"}};
    for (std::size_t i = 0; i < audit.size(); ++i) {
        EXPECT_EQ(audit[i].pointId, 1);
        EXPECT_EQ(audit[i].saveTime, want[i].time);
        EXPECT_EQ(audit[i].oldValue, want[i].oldValue);
        EXPECT_EQ(audit[i].newValue, want[i].newValue);
        EXPECT_EQ(audit[i].userLevel, 2);
        EXPECT_EQ(audit[i].rowCount, 1);
    }
}

TEST_F(ValueShiftDb, NarrowLimitsRaiseAndLowerARowBackAndNothingIsRecorded) {
    limits(2, 12.0f, 10.0f, 90.0f, 20.0f);
    insert(2, "2024-01-01 00:00:00", 9.0, 50.0);
    EXPECT_EQ(count({5.0, 0.0}).rows, 0);
    // Run anyway (as confirmed with 0): both statements take the row, its value stays.
    EXPECT_EQ(run({5.0, 0.0}, 0).outcome, ShiftOutcome::Done);
    EXPECT_EQ(rows(), (std::vector<test::SampleRow>{{2, "2024-01-01 00:00:00", 9.0, 50.0}}));
    EXPECT_TRUE(shiftRows().empty());
}

TEST_F(ValueShiftDb, PointsAboveFiftyAreNeverShifted) {
    limits(50, 30.0f, 0.0f, 80.0f, 0.0f);
    limits(51, 30.0f, 0.0f, 80.0f, 0.0f);
    insert(50, "2024-01-01 00:00:00", 31.0, 50.0);
    insert(51, "2024-01-01 00:00:00", 31.0, 50.0);
    const ShiftResult counted = count({1.0, 1.0});
    EXPECT_EQ(counted.rows, 1);
    EXPECT_EQ(run({1.0, 1.0}, counted.rows).outcome, ShiftOutcome::Done);
    EXPECT_EQ(rows(), (std::vector<test::SampleRow>{{50, "2024-01-01 00:00:00", 30.0, 50.0},
                                                    {51, "2024-01-01 00:00:00", 31.0, 50.0}}));
}

TEST_F(ValueShiftDb, AFailingStatementLeavesEveryPointAndTheTrailAsTheyWere) {
    limits(1, 30.0f, 0.0f, 80.0f, 0.0f);
    limits(7, 30.0f, 0.0f, 80.0f, 0.0f);
    insert(1, "2024-01-01 00:00:00", 31.0, 50.0);
    insert(7, "2024-01-01 00:00:00", 31.0, 50.0);
    // Point 1 goes through; point 7's temperature statement is refused.
    ASSERT_TRUE(test::execOn("./THDataBase.mdb",
                             "CREATE TRIGGER NoSeven BEFORE UPDATE ON TH_Data WHEN old.ID = 7 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto before = rows();
    const ShiftResult r = run({1.0, 1.0}, 2);
    EXPECT_EQ(r.outcome, ShiftOutcome::Failed);
    EXPECT_EQ(ShiftMessage(r.outcome), std::string(kShiftFailedText));
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(shiftRows().empty());
}

TEST_F(ValueShiftDb, AnAuditRowThatCannotBeWrittenUndoesTheShift) {
    limits(1, 30.0f, 0.0f, 80.0f, 0.0f);
    insert(1, "2024-01-01 00:00:00", 31.0, 50.0);
    ASSERT_TRUE(test::execOn("./THDataBase.mdb",
                             "CREATE TRIGGER NoAudit BEFORE INSERT ON Audit_Log BEGIN "
                             "SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_EQ(run({1.0, 1.0}, 1).outcome, ShiftOutcome::Failed);
    EXPECT_EQ(rows(), (std::vector<test::SampleRow>{{1, "2024-01-01 00:00:00", 31.0, 50.0}}));
}

TEST_F(ValueShiftDb, RowsAddedAfterTheCountAreNotShiftedWithoutAskingAgain) {
    limits(1, 30.0f, 0.0f, 80.0f, 0.0f);
    insert(1, "2024-01-01 00:00:00", 31.0, 50.0);
    const ShiftResult counted = count({1.0, 1.0});
    ASSERT_EQ(counted.rows, 1);
    insert(1, "2024-01-01 00:10:00", 32.0, 50.0);  // collected meanwhile
    const auto before = rows();
    const ShiftResult r = run({1.0, 1.0}, counted.rows);
    EXPECT_EQ(r.outcome, ShiftOutcome::ChangedMeanwhile);
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(shiftRows().empty());

    // Fewer rows than confirmed is no agreement either.
    EXPECT_EQ(run({1.0, 1.0}, 3).outcome, ShiftOutcome::ChangedMeanwhile);
    EXPECT_EQ(rows(), before);
}

TEST_F(ValueShiftDb, ACancelledRunChangesNothing) {
    limits(1, 30.0f, 0.0f, 80.0f, 0.0f);
    for (int i = 0; i < 10; ++i)
        insert(1, "2024-01-01 00:0" + std::to_string(i) + ":00", 31.0 + i, 50.0);
    const auto before = rows();
    JobProgress progress;
    progress.cancel();
    EXPECT_EQ(run({1.0, 1.0}, 10, &progress).outcome, ShiftOutcome::Cancelled);
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(shiftRows().empty());
    EXPECT_FALSE(ShiftMessage(ShiftOutcome::Cancelled));
}

TEST_F(ValueShiftDb, NoDatabaseMeansNoShift) {
    std::filesystem::remove("./THDataBase.mdb");
    EXPECT_EQ(count({1.0, 1.0}).outcome, ShiftOutcome::NoConnection);
    EXPECT_EQ(run({1.0, 1.0}, 0).outcome, ShiftOutcome::NoConnection);
}

// Many rows in one run: every changed row gets its own audit row and the chain holds.
TEST_F(ValueShiftDb, ManyRowsAreShiftedAndRecordedOneByOne) {
    limits(3, 30.0f, 0.0f, 80.0f, 0.0f);
    constexpr int kRows = 20000;
    {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
        for (int i = 0; i < kRows; ++i)
            ASSERT_FALSE(s.db()
                             .Execute(sql::kInsertTHData,
                                      {std::int64_t{3}, SaveTimeText(kNow - 60 * i),
                                       i % 2 ? 31.0 : 20.0, i % 4 == 0 ? 85.0 : 50.0})
                             .isNull());
        ASSERT_FALSE(s.db().Execute(sql::kCommit).isNull());
    }
    const ShiftResult counted = count({2.0, 10.0});
    EXPECT_EQ(counted.rows, kRows / 2 + kRows / 4);
    JobProgress progress;
    progress.setTotal(counted.rows + kShiftPoints);
    const ShiftResult done = run({2.0, 10.0}, counted.rows, &progress);
    EXPECT_EQ(done.outcome, ShiftOutcome::Done);
    EXPECT_EQ(progress.done(), progress.total());
    EXPECT_EQ(static_cast<int64_t>(shiftRows().size()), counted.rows);
    for (const test::SampleRow& r : rows()) {
        EXPECT_LT(r.temperature, 30.0);
        EXPECT_LT(r.rh, 80.0);
    }
    DbSession s;
    EXPECT_FALSE(FirstBrokenAuditRow(s.db()));
}

}  // namespace
