// Changes the records pages make to a real database file: each is stored together with
// its audit row or not at all.
#include "records/RecordChanges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "db/DbHandleKeeper.h"
#include "db/MainConnection.h"
#include "support/ForeignWriteLock.h"
#include "support/RecordRowsFixture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

constexpr std::time_t kNow = 1462070000;  // 2016-05-01, local

class RecordChangesDb : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        seed();
    }

    // The same rows in both tables again, and the audit rows from here on.
    void seed() {
        ASSERT_TRUE(test::execOn("./THDataBase.mdb", "DELETE FROM TH_Data"));
        ASSERT_TRUE(test::execOn("./THDataBase.mdb", "DELETE FROM Alarm_Data"));
        test::insertSamples({
            {1, "2016-05-01 08:00:00", 25.3, 60.1},
            {1, "2016-05-01 08:30:00", 26.0, 61.0},
            {1, "2016-05-01 08:30:00", 26.0, 61.0},  // collected twice
            {2, "2016-05-01 08:30:00", 27.0, 62.0},
            {1, "2016-05-01 09:00:00", 28.0, 63.0},
        });
        test::insertAlarms({
            {0, "2016-05-01 08:15:00", "市电断电报警", 0, 0, ""},
            {1, "2016-05-01 08:30:00", "温度上限报警", 31.5, 50.0, "1.5/Normal"},
            {2, "2016-05-01 08:45:00", "温度上限报警", 31.5, 50.0, "1.5/Normal"},
        });
        m_auditBefore = test::auditRows().size();
    }
    void TearDown() override {
        MainConnection().Close();
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    std::vector<AuditRow> newAuditRows() {
        auto rows = test::auditRows();
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(m_auditBefore));
        return rows;
    }

    static DeleteRange range(bool all, int id = 0) {
        DeleteRange r;
        r.range = {"2016-05-01 08:15:00", "2016-05-01 08:45:00"};
        r.allPoints = all;
        r.pointId = id;
        return r;
    }

    test::TempDir dir{true};
    std::size_t m_auditBefore = 0;
};

}  // namespace

TEST_F(RecordChangesDb, EditStoresOneDecimalAndItsAuditRow) {
    SampleEdit e{1, "2016-05-01 08:30:00", 26.0, 61.0, 12.54, 61.0};
    const ChangeResult r = StoreSampleEdit(e, 2, kNow);
    EXPECT_EQ(r.outcome, ChangeOutcome::Done);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(test::tableRows("TH_Data"),
              (std::vector<std::string>{
                  "1|2016-05-01 08:00:00|25.3|60.1", "1|2016-05-01 08:30:00|12.5|61.0",
                  "1|2016-05-01 08:30:00|12.5|61.0", "1|2016-05-01 09:00:00|28.0|63.0",
                  "2|2016-05-01 08:30:00|27.0|62.0"}));
    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].entry.action, audit::kEditRecord);
    EXPECT_EQ(audit[0].entry.userLevel, 2);
    EXPECT_EQ(audit[0].account, "高级管理员");
    EXPECT_EQ(audit[0].entry.pointId, 1);
    EXPECT_EQ(audit[0].entry.saveTime, "2016-05-01 08:30:00");
    EXPECT_EQ(audit[0].entry.oldValue, "26.0/61.0");
    EXPECT_EQ(audit[0].entry.newValue, "12.5/61.0");
    EXPECT_EQ(audit[0].entry.rowCount, 2);
}

TEST_F(RecordChangesDb, DeletesOfBothTablesRemoveTheirRowsAndSaySoInTheTrail) {
    struct Case {
        const char* what;
        std::function<ChangeResult()> change;
        const char* table;
        std::size_t rowsLeft;
        const char* action;
        int pointId;
        std::string saveTime;
    };
    const std::string span = "2016-05-01 08:15:00 ~ 2016-05-01 08:45:00";
    const std::vector<Case> cases = {
        {"one sample", [] { return DeleteOneRecord(RecordTable::Data, 1, "2016-05-01 08:30:00", "26.0/61.0", 2, kNow); },
         "TH_Data", 3, audit::kDeleteRecord, 1, "2016-05-01 08:30:00"},
        {"range of point 2", [] { return DeleteRecordRange(RecordTable::Data, range(false, 2), 2, kNow); },
         "TH_Data", 4, audit::kDeleteRange, 2, span},
        {"range of all points", [] { return DeleteRecordRange(RecordTable::Data, range(true, 2), 2, kNow); },
         "TH_Data", 2, audit::kDeleteRange, 0, span},
        {"all samples", [] { return DeleteAllRecords(RecordTable::Data, 2, kNow); },
         "TH_Data", 0, audit::kDeleteAll, 0, ""},
        {"one mains event", [] { return DeleteOneRecord(RecordTable::Alarm, 0, "2016-05-01 08:15:00", "市电断电报警", 2, kNow); },
         "Alarm_Data", 2, audit::kDeleteAlarm, 0, "2016-05-01 08:15:00"},
        {"alarm range of point 1", [] { return DeleteRecordRange(RecordTable::Alarm, range(false, 1), 2, kNow); },
         "Alarm_Data", 2, audit::kDeleteAlarmRange, 1, span},
        {"alarm range of all", [] { return DeleteRecordRange(RecordTable::Alarm, range(true), 2, kNow); },
         "Alarm_Data", 0, audit::kDeleteAlarmRange, 0, span},
        {"all alarms", [] { return DeleteAllRecords(RecordTable::Alarm, 2, kNow); },
         "Alarm_Data", 0, audit::kDeleteAlarmAll, 0, ""},
    };
    for (const Case& c : cases) {
        seed();
        const auto before = test::tableRows(c.table).size();
        const ChangeResult r = c.change();
        EXPECT_EQ(r.outcome, ChangeOutcome::Done) << c.what;
        EXPECT_EQ(test::tableRows(c.table).size(), c.rowsLeft) << c.what;
        EXPECT_EQ(r.rows, static_cast<long long>(before - c.rowsLeft)) << c.what;
        const auto audit = newAuditRows();
        ASSERT_EQ(audit.size(), 1u) << c.what;
        EXPECT_EQ(audit[0].entry.action, c.action) << c.what;
        EXPECT_EQ(audit[0].entry.pointId, c.pointId) << c.what;
        EXPECT_EQ(audit[0].entry.saveTime, c.saveTime) << c.what;
        EXPECT_EQ(audit[0].entry.rowCount, r.rows) << c.what;
        EXPECT_TRUE(audit[0].entry.newValue.empty()) << c.what;
    }
}

TEST_F(RecordChangesDb, ALockHeldByAnotherProgramChangesNothingAtAll) {
    const auto samples = test::tableRows("TH_Data");
    const auto alarms = test::tableRows("Alarm_Data");
    {
        test::ForeignWriteLock lock("THDataBase.mdb");
        ASSERT_TRUE(lock.held());
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(StoreSampleEdit({1, "2016-05-01 08:00:00", 25.3, 60.1, 1.0, 2.0}, 2, kNow).outcome,
                  ChangeOutcome::Failed);
        // Waits no longer than the wrapper's cap for the lock.
        EXPECT_LT(std::chrono::steady_clock::now() - t0,
                  std::chrono::seconds(CAdoConnection::kMaxBusyWaitSeconds + 2));
        EXPECT_EQ(DeleteAllRecords(RecordTable::Alarm, 2, kNow).outcome, ChangeOutcome::Failed);
    }
    EXPECT_EQ(test::tableRows("TH_Data"), samples);
    EXPECT_EQ(test::tableRows("Alarm_Data"), alarms);
    EXPECT_TRUE(newAuditRows().empty());
}

TEST_F(RecordChangesDb, AChangeWhoseAuditRowCannotBeWrittenIsRolledBack) {
    ASSERT_TRUE(test::execOn("./THDataBase.mdb",
                             "CREATE TRIGGER no_audit BEFORE INSERT ON Audit_Log "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto samples = test::tableRows("TH_Data");
    EXPECT_EQ(DeleteAllRecords(RecordTable::Data, 2, kNow).outcome, ChangeOutcome::Failed);
    EXPECT_EQ(StoreSampleEdit({1, "2016-05-01 08:00:00", 25.3, 60.1, 1.0, 2.0}, 2, kNow).outcome,
              ChangeOutcome::Failed);
    EXPECT_EQ(test::tableRows("TH_Data"), samples);
}

TEST_F(RecordChangesDb, NoDatabaseIsNoConnection) {
    CloseIdleDbHandles();
    ASSERT_EQ(std::remove("THDataBase.mdb"), 0);
    EXPECT_EQ(DeleteAllRecords(RecordTable::Data, 2, kNow).outcome, ChangeOutcome::NoConnection);
    EXPECT_EQ(DeleteRecordRange(RecordTable::Alarm, range(true), 2, kNow).outcome,
              ChangeOutcome::NoConnection);
}
