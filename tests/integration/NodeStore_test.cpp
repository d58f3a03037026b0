// The node link's database actions on real databases, the main one a file or a server
// database: a storage error is never taken for a value, an UPDATE that changes no row is
// no success, and the backup's state is reported with every collected record.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/CAdoConnection.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"
#include "db/DbTrace.h"
#include "db/DbValue.h"
#include "db/MainConnection.h"
#include "db/NodeStore.h"
#include "db/PrepareDatabaseFiles.h"
#include "link/NodeFrame.h"
#include "link/PointTable.h"
#include "settings/Md5.h"
#include "settings/UserAccounts.h"
#include "support/DbLockProbe.h"
#include "support/PgCluster.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "support/TestDatabase.h"

using namespace vth;
namespace fs = std::filesystem;

namespace {

using test::ProbingNotifier;

class NodeStoreTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override { reinstall(); }

    void TearDown() override {
        MainConnection().Close();
        CloseIdleDbHandles();
        test::forgetMainDatabase();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

public:
    // Arrangements, also used from the case tables.
    std::vector<std::string> traces() { return m_traces.lines(); }

    bool onServer() const { return GetParam() == test::Engine::Server; }
    std::string mainDb() const { return MainDbLocation(); }

    void exec(const std::string& path, const std::string& sql) {
        ASSERT_TRUE(test::execOn(path, sql)) << sql;
    }
    void execMain(const std::string& sql) { exec(mainDb(), sql); }

    // A fresh installed main database; the server's is a new database each time.
    void reinstall() {
        if (!onServer())
            removeMain();
        std::string reason;
        if (!test::installMainDatabase(GetParam(), reason))
            GTEST_SKIP() << reason;
    }

    // The file gone, or a server database that was never made.
    void removeMain() {
        CloseIdleDbHandles();
        if (onServer()) {
            ::setenv("VORN_DB_URL", test::PgCluster::shared()->uri("vth_no_such_db").c_str(), 1);
            return;
        }
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(std::string("./THDataBase.mdb") + suffix);
    }

    // Keeps every row of `table` as it is while the UPDATE itself succeeds: "no row changed".
    void ignoreUpdatesOf(const std::string& table) {
        if (!onServer()) {
            execMain("CREATE TRIGGER keep_rows_" + table + " BEFORE UPDATE ON " + table +
                     " BEGIN SELECT RAISE(IGNORE); END");
            return;
        }
        execMain("CREATE OR REPLACE FUNCTION keep_rows() RETURNS trigger AS "
                 "'BEGIN RETURN NULL; END' LANGUAGE plpgsql");
        execMain("CREATE TRIGGER keep_rows_" + table + " BEFORE UPDATE ON " + table +
                 " FOR EACH ROW EXECUTE FUNCTION keep_rows()");
    }
    void stopIgnoringUpdatesOf(const std::string& table) {
        execMain("DROP TRIGGER keep_rows_" + table + (onServer() ? " ON " + table : ""));
    }

    void makeBackup() {
        test::RecordingNotifier n;
        ASSERT_EQ(PrepareDatabaseFiles(n), DbFilesStatus::Ready);
        ASSERT_TRUE(n.messages().empty());
    }

    test::TempDir dir{true};

private:
    test::TraceCapture m_traces;
};

}  // namespace

TEST_P(NodeStoreTest, CollectionPositionIsNoValueWhenItCannotBeRead) {
    struct Case {
        const char* what;
        std::function<void(NodeStoreTest&)> arrange;
        std::optional<uint32_t> expected;
    };
    const std::vector<Case> cases = {
        {"stored position",
         [](NodeStoreTest& t) {
             t.execMain("UPDATE Monitor_ID SET NowSyncDataID = 57 WHERE ID = 9");
         },
         57u},
        {"point without a row",
         [](NodeStoreTest& t) { t.execMain("DELETE FROM Monitor_ID WHERE ID = 9"); }, 0u},
        {"no database file", [](NodeStoreTest& t) { t.removeMain(); }, std::nullopt},
        {"table dropped", [](NodeStoreTest& t) { t.execMain("DROP TABLE Monitor_ID"); },
         std::nullopt},
        {"column dropped",
         [](NodeStoreTest& t) {
             t.execMain("ALTER TABLE Monitor_ID DROP COLUMN NowSyncDataID");
         },
         std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reinstall();
        k.arrange(*this);
        EXPECT_EQ(ReadNowSyncDataID(9), k.expected);
        EXPECT_TRUE(test::dbLockFreeForOthers());
    }
}

TEST_P(NodeStoreTest, PointLoadFailsWhenTheRowsCannotBeRead) {
    struct Case {
        const char* what;
        std::function<void(NodeStoreTest&)> arrange;
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"rows read",
         [](NodeStoreTest& t) {
             t.execMain("UPDATE Monitor_ID SET ID_Name = '冷库' WHERE ID = 2");
         },
         true},
        {"no database file", [](NodeStoreTest& t) { t.removeMain(); }, false},
        {"table dropped", [](NodeStoreTest& t) { t.execMain("DROP TABLE Monitor_ID"); },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reinstall();
        k.arrange(*this);
        PointTable points;
        points[1].Name = "stale";
        ProbingNotifier n;
        EXPECT_EQ(LoadPointsFromDatabase(points, n), k.loaded);
        EXPECT_EQ(points[0].Name, "监测点1");
        EXPECT_EQ(points[1].Name, k.loaded ? "冷库" : "监测点2");
        if (k.loaded) {
            EXPECT_TRUE(n.messages().empty());
        } else {
            ASSERT_EQ(n.messages().size(), 1u);
            EXPECT_EQ(n.messages()[0].text, "加载ID数据时连接数据库失败！");
            ASSERT_EQ(n.lockFreeAtMessage.size(), 1u);
            EXPECT_TRUE(n.lockFreeAtMessage[0]);
        }
    }
}

TEST_P(NodeStoreTest, UpdatesThatChangeNoRowAreFailures) {
    struct Write {
        const char* what;
        std::function<bool()> run;
        const char* column;
        const char* stored;
    };
    const std::vector<Write> writes = {
        {"temperature limits",
         [] { return StoreNodeSettings(cmd::reply(cmd::kReadTempLimits), 9, 35.0f, -5.0f); },
         "TempWarnUp", "35.0"},
        {"humidity limits",
         [] { return StoreNodeSettings(cmd::reply(cmd::kReadRHLimits), 9, 80.0f, 20.0f); },
         "RHWarnLow", "20.0"},
        {"offsets",
         [] { return StoreNodeSettings(cmd::reply(cmd::kReadDValues), 9, 1.5f, -2.5f); },
         "RHDValue", "-2.5"},
        {"collection position", [] { return WriteNowSyncDataID(9, 77); }, "NowSyncDataID", "77"},
    };
    struct Fault {
        const char* what;
        std::function<void(NodeStoreTest&)> arrange;
        bool stored;
    };
    const std::vector<Fault> faults = {
        {"row present", [](NodeStoreTest&) {}, true},
        {"point without a row",
         [](NodeStoreTest& t) { t.execMain("DELETE FROM Monitor_ID WHERE ID = 9"); }, false},
        {"update changes no row", [](NodeStoreTest& t) { t.ignoreUpdatesOf("Monitor_ID"); },
         false},
        {"no database file", [](NodeStoreTest& t) { t.removeMain(); }, false},
    };
    for (const Write& w : writes) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(w.what) + ", " + f.what);
            reinstall();
            f.arrange(*this);
            EXPECT_EQ(w.run(), f.stored);
            if (f.stored) {
                EXPECT_EQ(test::readPointColumn(mainDb(), 9, w.column), w.stored);
            }
        }
    }
    EXPECT_FALSE(StoreNodeSettings(0x95, 9, 1.0f, 2.0f));  // not a settings reply
}

TEST_P(NodeStoreTest, PasswordChangeThatChangesNoRowFails) {
    ProbingNotifier n;
    ignoreUpdatesOf("UserPasswordID");
    EXPECT_FALSE(ChangePassword(0, "user0", "new-pw", "new-pw", n));
    ASSERT_EQ(n.messages().size(), 1u);
    EXPECT_EQ(n.messages()[0].text, kPasswordUpdateFailedText);
    EXPECT_TRUE(n.lockFreeAtMessage[0]);

    stopIgnoringUpdatesOf("UserPasswordID");
    EXPECT_TRUE(ChangePassword(0, "user0", "new-pw", "new-pw", n));
    EXPECT_EQ(n.messages().size(), 1u);
    CAdoConnection c;
    ASSERT_TRUE(c.ConnectAccess(mainDb(), ""));
    EXPECT_EQ(c.Execute("SELECT PasswordID FROM UserPasswordID WHERE UserID = ?",
                        {std::string(kAccountNames[0])})
                  .get("PasswordID"),
              Md5Hex("new-pw"));
}

// Whatever the backup's state, the main row and its position are stored; the outcome
// says whether the backup holds the row, and the backup's failures trace nothing.
TEST_P(NodeStoreTest, BackupStateComesWithEveryStoredRecord) {
    const std::time_t when = 1462062600;  // 2016-05-01 00:30 UTC
    const test::SampleRow row{3, SaveTimeText(when), 21.5, 40.2};
    struct Case {
        const char* what;
        std::function<void(NodeStoreTest&)> arrange;
        bool backupWritten;
        std::vector<test::SampleRow> backupRows;
        bool backupExists = true;
    };
    const std::vector<Case> cases = {
        {"backup ready", [](NodeStoreTest& t) { t.makeBackup(); }, true, {row}},
        {"row already in the backup",
         [&row](NodeStoreTest& t) {
             t.makeBackup();
             t.exec(BackupDbPath(),
                    "INSERT INTO TH_Data (ID,SaveTime,Temperature,RH) VALUES (3, '" +
                        row.saveTime + "', 21.5, 40.2)");
         },
         true,
         {row}},
        {"no backup file", [](NodeStoreTest&) {}, false, {}, false},
        {"backup without TH_Data",
         [](NodeStoreTest& t) {
             t.makeBackup();
             t.exec(BackupDbPath(), "DROP TABLE TH_Data");
         },
         false,
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all("backup-root");
        reinstall();
        k.arrange(*this);
        const auto tracesBefore = traces().size();

        const SaveRecordOutcome r = SaveSyncedRecord(3, when, 21.5f, 40.2f, 12);
        EXPECT_EQ(r.result, SaveRecordResult::Saved);
        EXPECT_EQ(r.backupWritten, k.backupWritten);
        EXPECT_EQ(traces().size(), tracesBefore);
        EXPECT_TRUE(test::dbLockFreeForOthers());

        EXPECT_EQ(test::readSamples(mainDb()), std::vector<test::SampleRow>{row});
        EXPECT_EQ(test::readPointColumn(mainDb(), 3, "NowSyncDataID"), "12");
        EXPECT_EQ(test::readSamples(BackupDbPath()), k.backupRows);
        EXPECT_EQ(fs::exists(BackupDbPath()), k.backupExists);
    }
}

// Files that are no database stay exactly as they are: the backup write never makes one.
TEST_P(NodeStoreTest, BackupFileThatIsNoDatabaseIsLeftAsItIs) {
    for (const std::string& bytes : {std::string(), std::string(4096, 'x')}) {
        SCOPED_TRACE(bytes.size());
        dir.write(BackupDbPath(), bytes);
        const auto before = test::treeSnapshot("backup-root");
        const SaveRecordOutcome r = SaveSyncedRecord(3, 1462062600, 21.5f, 40.2f, 1);
        EXPECT_EQ(r.result, SaveRecordResult::Saved);
        EXPECT_FALSE(r.backupWritten);
        CloseIdleDbHandles();
        EXPECT_EQ(test::treeSnapshot("backup-root"), before);
        EXPECT_TRUE(traces().empty());
    }
}

TEST_P(NodeStoreTest, LockedBackupGivesUpAndTheMainRowIsStored) {
    makeBackup();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(BackupDbPath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const SaveRecordOutcome r = SaveSyncedRecord(3, 1462062600, 21.5f, 40.2f, 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(r.result, SaveRecordResult::Saved);
    EXPECT_FALSE(r.backupWritten);
    EXPECT_TRUE(traces().empty());
    EXPECT_EQ(test::readSamples(mainDb()).size(), 1u);
    EXPECT_TRUE(test::readSamples(BackupDbPath()).empty());
}

// There is no "backup off" state: the record after the backup came back goes there.
TEST_P(NodeStoreTest, EveryRecordTriesTheBackupAgain) {
    const std::time_t first = 1462062600;
    EXPECT_FALSE(SaveSyncedRecord(3, first, 20.0f, 40.0f, 1).backupWritten);
    makeBackup();
    EXPECT_TRUE(SaveSyncedRecord(3, first + 60, 20.1f, 40.1f, 2).backupWritten);
    const auto backupRows = test::readSamples(BackupDbPath());
    // A file's backup starts as a copy of it, the first record included; a server's empty.
    ASSERT_EQ(backupRows.size(), onServer() ? 1u : 2u);
    EXPECT_EQ(backupRows.back().saveTime, SaveTimeText(first + 60));
    EXPECT_EQ(test::readPointColumn(mainDb(), 3, "NowSyncDataID"), "2");
}

TEST_P(NodeStoreTest, MainDatabaseFailuresComeFirst) {
    makeBackup();
    // No row to hold the position: nothing of the record stays in the main file.
    execMain("DELETE FROM Monitor_ID WHERE ID = 3");
    SaveRecordOutcome r = SaveSyncedRecord(3, 1462062600, 21.5f, 40.2f, 1);
    EXPECT_EQ(r.result, SaveRecordResult::PositionFailed);
    EXPECT_TRUE(r.backupWritten);  // the backup comes first and keeps it
    EXPECT_TRUE(test::readSamples(mainDb()).empty());

    execMain("DROP TABLE TH_Data");
    r = SaveSyncedRecord(4, 1462062600, 21.5f, 40.2f, 1);
    EXPECT_EQ(r.result, SaveRecordResult::InsertFailed);
    EXPECT_EQ(test::readPointColumn(mainDb(), 4, "NowSyncDataID"), "0");

    removeMain();
    r = SaveSyncedRecord(4, 1462062660, 21.5f, 40.2f, 2);
    EXPECT_EQ(r.result, SaveRecordResult::NoDatabase);
    EXPECT_FALSE(r.backupWritten);
    EXPECT_EQ(test::readSamples(BackupDbPath()).size(), 2u);  // not tried without the main
    EXPECT_TRUE(test::dbLockFreeForOthers());
}

namespace {

std::string engineLabel(const ::testing::TestParamInfo<test::Engine>& info) {
    return test::engineName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Engines, NodeStoreTest,
                         ::testing::Values(test::Engine::File, test::Engine::Server), engineLabel);

}  // namespace
