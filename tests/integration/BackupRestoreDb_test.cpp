// A time range restored from the backup file into the main file, both real: the range
// replaced by the backup's rows, the same after a second restore, the audit row, and a
// failure or a cancel at any step leaving the range as it was.
#include "records/BackupRestore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbHandleKeeper.h"
#include "db/MainConnection.h"
#include "db/PrepareDatabaseFiles.h"
#include "support/ForeignWriteLock.h"
#include "support/RecordRowsFixture.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

constexpr std::time_t kNow = 1462070000;  // 2016-05-01, local
constexpr const char* kMain = "./THDataBase.mdb";
const TimeRange kRange{"2016-05-01 08:00:00", "2016-05-01 09:00:00"};

// Rows of a table of a file, every column but the row id, as "a|b|...", ordered.
std::vector<std::string> rowsOf(const std::string& path, RecordTable table) {
    CAdoConnection db;
    std::vector<std::string> out;
    if (!db.ConnectAccess(path, ""))
        return out;
    const bool data = table == RecordTable::Data;
    Recordset rs = db.Execute(
        data ? "SELECT * FROM TH_Data ORDER BY ID, SaveTime, Temperature, RH"
             : "SELECT * FROM Alarm_Data ORDER BY ID, SaveTime, Alarm_Event, Temperature, RH");
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext()) {
        std::string line;
        for (const std::string& c : rs.columns()) line += (line.empty() ? "" : "|") + rs.get(c);
        out.push_back(line);
    }
    db.Close();
    return out;
}

class BackupRestoreDb : public ::testing::Test {
protected:
    void SetUp() override { arrange(); }
    void TearDown() override { closeAll(); }

    // An installed main file with its backup, each with rows in and around the range.
    void arrange() {
        test::makeInstalledDatabase();
        test::RecordingNotifier n;
        ASSERT_EQ(PrepareDatabaseFiles(n), DbFilesStatus::Ready);
        m_backup = BackupDbPath();
        ASSERT_TRUE(std::filesystem::exists(m_backup));
        test::insertSamples({
            {1, "2016-05-01 07:59:59", 10.0, 40.0},
            {1, "2016-05-01 08:00:00", 11.0, 41.0},
            {2, "2016-05-01 08:30:00", 12.0, 42.0},
            {1, "2016-05-01 09:00:00", 13.0, 43.0},
            {1, "2016-05-01 09:00:01", 14.0, 44.0},
        });
        test::insertAlarms({
            {1, "2016-05-01 07:30:00", "温度上限报警", 31.0, 50.0, "1.0/Normal"},
            {1, "2016-05-01 08:10:00", "温度上限报警", 32.0, 50.0, "2.0/Normal"},
        });
        ASSERT_TRUE(backupExec(
            "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH, EntrySource) VALUES "
            "(1, '2016-05-01 07:00:00', 1.0, 1.0, ''), "
            "(1, '2016-05-01 08:00:00', 21.04, 51.06, ''), "
            "(3, '2016-05-01 08:15:00', 22.0, 52.0, '手工录入'), "
            "(1, '2016-05-01 09:00:00', 23.0, 53.0, ''), "
            "(2, '2016-05-01 09:30:00', 2.0, 2.0, '')"));
        ASSERT_TRUE(backupExec(
            "INSERT INTO Alarm_Data (ID, SaveTime, Alarm_Event, Temperature, RH, D_Value) VALUES "
            "(0, '2016-05-01 08:05:00', '市电断电报警', 0, 0, ''), "
            "(2, '2016-05-01 08:20:00', '湿度下限报警', 20.0, 9.96, 'Normal/-10.0'), "
            "(2, '2016-05-01 09:10:00', '温度上限报警', 40.0, 50.0, '10.0/Normal')"));
        closeAll();
        m_auditBefore = test::auditRows().size();
    }

    bool backupExec(const std::string& sql) { return test::execOn(m_backup, sql); }

    static void closeAll() {
        MainConnection().Close();
        CloseIdleDbHandles();
    }

    std::vector<AuditRow> newAuditRows() {
        auto rows = test::auditRows();
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(m_auditBefore));
        return rows;
    }

    RestoreResult restore(RecordTable table, const TimeRange& range = kRange) {
        JobProgress progress;
        const RestoreResult r = RestoreFromBackup(table, range, m_backup, 2, kNow, progress);
        closeAll();
        return r;
    }

    test::TempDir dir{true};
    std::string m_backup;
    std::size_t m_auditBefore = 0;
};

}  // namespace

TEST_F(BackupRestoreDb, TheDataRangeHoldsTheBackupsRowsAndTheRestSample) {
    const auto backupBefore = rowsOf(m_backup, RecordTable::Data);
    const RestoreResult r = restore(RecordTable::Data);
    EXPECT_EQ(r.outcome, RestoreOutcome::Done);
    EXPECT_EQ(r.deleted, 3);
    EXPECT_EQ(r.inserted, 3);
    // Both ends of the range count; values come back with one decimal; a hand-entered row
    // keeps its mark.
    EXPECT_EQ(rowsOf(kMain, RecordTable::Data),
              (std::vector<std::string>{"1|2016-05-01 07:59:59|10.0|40.0|",
                                        "1|2016-05-01 08:00:00|21.0|51.1|",
                                        "1|2016-05-01 09:00:00|23.0|53.0|",
                                        "1|2016-05-01 09:00:01|14.0|44.0|",
                                        "3|2016-05-01 08:15:00|22.0|52.0|手工录入"}));
    EXPECT_EQ(rowsOf(m_backup, RecordTable::Data), backupBefore);
    // The other table is not touched.
    EXPECT_EQ(rowsOf(kMain, RecordTable::Alarm).size(), 2u);
    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].entry.action, audit::kRestore);
    EXPECT_EQ(audit[0].entry.userLevel, 2);
    EXPECT_EQ(audit[0].entry.saveTime, "2016-05-01 08:00:00 ~ 2016-05-01 09:00:00");
    EXPECT_EQ(audit[0].entry.oldValue, "3");
    EXPECT_EQ(audit[0].entry.rowCount, 3);
    EXPECT_EQ(RestoreMessage(RecordTable::Data, r.outcome),
              std::optional<std::string>("导入历史数据成功！"));
}

TEST_F(BackupRestoreDb, TheAlarmRangeHoldsTheBackupsEvents) {
    const RestoreResult r = restore(RecordTable::Alarm);
    EXPECT_EQ(r.outcome, RestoreOutcome::Done);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(rowsOf(kMain, RecordTable::Alarm),
              (std::vector<std::string>{"0|2016-05-01 08:05:00|市电断电报警|0.0|0.0|",
                                        "1|2016-05-01 07:30:00|温度上限报警|31.0|50.0|1.0/Normal",
                                        "2|2016-05-01 08:20:00|湿度下限报警|20.0|10.0|Normal/-10.0"}));
    EXPECT_EQ(rowsOf(kMain, RecordTable::Data).size(), 5u);
    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].entry.action, audit::kRestore);
    EXPECT_EQ(audit[0].entry.oldValue, "1");
    EXPECT_EQ(audit[0].entry.rowCount, 2);
    EXPECT_EQ(RestoreMessage(RecordTable::Alarm, r.outcome),
              std::optional<std::string>("导入报警记录成功！"));
}

TEST_F(BackupRestoreDb, RestoringTwiceLeavesTheSameRowsAsOnce) {
    for (RecordTable table : {RecordTable::Data, RecordTable::Alarm}) {
        ASSERT_EQ(restore(table).outcome, RestoreOutcome::Done);
        const auto once = rowsOf(kMain, table);
        const RestoreResult again = restore(table);
        ASSERT_EQ(again.outcome, RestoreOutcome::Done);
        EXPECT_EQ(again.deleted, again.inserted);
        EXPECT_EQ(rowsOf(kMain, table), once);
    }
    EXPECT_EQ(newAuditRows().size(), 4u);
}

TEST_F(BackupRestoreDb, ARangeTheBackupHasNothingInEmptiesThatRange) {
    const TimeRange quiet{"2016-05-01 08:30:00", "2016-05-01 08:59:59"};
    ASSERT_TRUE(backupExec("DELETE FROM TH_Data WHERE SaveTime BETWEEN '2016-05-01 08:30:00' "
                           "AND '2016-05-01 08:59:59'"));
    const RestoreResult r = restore(RecordTable::Data, quiet);
    EXPECT_EQ(r.outcome, RestoreOutcome::Done);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(rowsOf(kMain, RecordTable::Data),
              (std::vector<std::string>{"1|2016-05-01 07:59:59|10.0|40.0|",
                                        "1|2016-05-01 08:00:00|11.0|41.0|",
                                        "1|2016-05-01 09:00:00|13.0|43.0|",
                                        "1|2016-05-01 09:00:01|14.0|44.0|"}));
    EXPECT_EQ(RestoreMessage(RecordTable::Data, r.outcome),
              std::optional<std::string>(kRestoreDataDoneText));
}

TEST_F(BackupRestoreDb, ABackupWithoutTheMarkColumnRestoresUnmarkedRows) {
    ASSERT_TRUE(backupExec("ALTER TABLE TH_Data DROP COLUMN EntrySource"));
    ASSERT_EQ(restore(RecordTable::Data).outcome, RestoreOutcome::Done);
    EXPECT_EQ(rowsOf(kMain, RecordTable::Data),
              (std::vector<std::string>{"1|2016-05-01 07:59:59|10.0|40.0|",
                                        "1|2016-05-01 08:00:00|21.0|51.1|",
                                        "1|2016-05-01 09:00:00|23.0|53.0|",
                                        "1|2016-05-01 09:00:01|14.0|44.0|",
                                        "3|2016-05-01 08:15:00|22.0|52.0|"}));
}

TEST_F(BackupRestoreDb, ABackupThatCannotBeReadIsSaidAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string& p) { std::filesystem::remove(p); }},
        {"not a database",
         [](const std::string& p) {
             std::filesystem::remove(p);
             test::TempDir scratch;
             scratch.write("x", std::string(4096, 'x'));
             std::filesystem::copy_file(scratch / "x", p);
         }},
        {"its table dropped", [](const std::string& p) { test::execOn(p, "DROP TABLE TH_Data"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir own{true};
        arrange();
        c.spoil(m_backup);
        const auto before = rowsOf(kMain, RecordTable::Data);
        const RestoreResult r = restore(RecordTable::Data);
        EXPECT_EQ(r.outcome, RestoreOutcome::BackupUnreadable);
        EXPECT_EQ(rowsOf(kMain, RecordTable::Data), before);
        EXPECT_TRUE(newAuditRows().empty());
        EXPECT_EQ(RestoreMessage(RecordTable::Data, r.outcome),
                  std::optional<std::string>("无法读取备份数据库！"));
    }
}

TEST_F(BackupRestoreDb, AFailureOrACancelAtAnyStepLeavesTheRangeAsItWas) {
    struct Case {
        const char* what;
        RecordTable table;
        std::function<void()> spoil;  // on the main file, before the restore
        bool cancel;
        RestoreOutcome outcome;
        std::optional<std::string> message;
    };
    auto onMain = [](const char* sql) { return [sql] { ASSERT_TRUE(test::execOn(kMain, sql)); }; };
    const std::vector<Case> cases = {
        {"the range delete refused", RecordTable::Data,
         onMain("CREATE TRIGGER t BEFORE DELETE ON TH_Data BEGIN SELECT RAISE(ABORT, 'no'); END"),
         false, RestoreOutcome::DeleteFailed, "删除时间段历史值时时错误"},
        {"the alarm range delete refused", RecordTable::Alarm,
         onMain("CREATE TRIGGER t BEFORE DELETE ON Alarm_Data BEGIN SELECT RAISE(ABORT, 'no'); "
                "END"),
         false, RestoreOutcome::DeleteFailed, "删除时间段报警值时错误"},
        {"the second insert refused", RecordTable::Data,
         onMain("CREATE TRIGGER t BEFORE INSERT ON TH_Data WHEN NEW.ID = 3 BEGIN "
                "SELECT RAISE(ABORT, 'no'); END"),
         false, RestoreOutcome::InsertFailed, "导入备份历史数据时错误"},
        {"the last alarm insert refused", RecordTable::Alarm,
         onMain("CREATE TRIGGER t BEFORE INSERT ON Alarm_Data WHEN NEW.ID = 2 BEGIN "
                "SELECT RAISE(ABORT, 'no'); END"),
         false, RestoreOutcome::InsertFailed, "导入备份报警数据时错误"},
        {"the audit row refused", RecordTable::Data,
         onMain("CREATE TRIGGER t BEFORE INSERT ON Audit_Log BEGIN SELECT RAISE(ABORT, 'no'); "
                "END"),
         false, RestoreOutcome::InsertFailed, "导入备份历史数据时错误"},
        {"cancelled", RecordTable::Data, [] {}, true, RestoreOutcome::Cancelled, std::nullopt},
        {"no main database", RecordTable::Alarm, [] { std::filesystem::remove(kMain); }, false,
         RestoreOutcome::NoConnection, "导入报警记录时连接数据库错误!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir own{true};
        arrange();
        const auto data = rowsOf(kMain, RecordTable::Data);
        const auto alarms = rowsOf(kMain, RecordTable::Alarm);
        c.spoil();
        closeAll();
        JobProgress progress;
        if (c.cancel)
            progress.cancel();
        const RestoreResult r = RestoreFromBackup(c.table, kRange, m_backup, 2, kNow, progress);
        closeAll();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(RestoreMessage(c.table, r.outcome), c.message);
        if (c.outcome == RestoreOutcome::NoConnection) {
            EXPECT_FALSE(std::filesystem::exists(kMain));  // never made by the restore
            continue;
        }
        EXPECT_EQ(rowsOf(kMain, RecordTable::Data), data);
        EXPECT_EQ(rowsOf(kMain, RecordTable::Alarm), alarms);
        EXPECT_TRUE(newAuditRows().empty());
    }
}

TEST_F(BackupRestoreDb, AMainFileLockedByAnotherProgramIsLeftAsItWas) {
    const auto before = rowsOf(kMain, RecordTable::Data);
    closeAll();
    {
        test::ForeignWriteLock lock(kMain);
        ASSERT_TRUE(lock.held());
        EXPECT_EQ(restore(RecordTable::Data).outcome, RestoreOutcome::DeleteFailed);
    }
    EXPECT_EQ(rowsOf(kMain, RecordTable::Data), before);
    EXPECT_TRUE(newAuditRows().empty());
}
