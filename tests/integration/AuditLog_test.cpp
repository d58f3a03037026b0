// The audit trail on real database files: rows, their hash chain, the check that names
// where a chain was changed from outside, older files gaining the table, and the start
// and stop of the program.
#include "audit/AuditLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/WaitUntil.h"

using namespace vth;

namespace {

constexpr std::time_t kNow = 1462062600;  // 2016-05-01, local time depends on the zone

std::string thisHost() {
    char name[256] = {};
    EXPECT_EQ(::gethostname(name, sizeof name - 1), 0);
    return name;
}

AuditEntry entryNo(int64_t i) {
    AuditEntry e;
    e.userLevel = static_cast<int32_t>(i % 3);
    e.action = i % 2 ? audit::kEditRecord : audit::kDeleteRange;
    e.pointId = static_cast<int32_t>(i % 255) + 1;
    e.saveTime = "2016-05-01 08:30:00";
    e.oldValue = "25.3/60.1";
    e.newValue = std::to_string(i) + ".0/50.0";
    e.rowCount = i;
    return e;
}

class AuditLogTest : public ::testing::Test {
protected:
    void SetUp() override { test::makeInstalledDatabase(); }
    void TearDown() override { CloseIdleDbHandles(); }

    // `count` rows in one transaction, numbered from the next free one.
    void appendRows(int64_t count) {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
        for (int64_t i = 1; i <= count; ++i)
            ASSERT_TRUE(AppendAudit(s.db(), entryNo(i), kNow + i)) << i;
        ASSERT_FALSE(s.db().Execute(sql::kCommit).isNull());
    }

    std::vector<AuditRow> allRows() {
        DbSession s;
        EXPECT_TRUE(s.ok());
        return ReadAuditRows(s.db(), "", "9999-12-31 23:59:59");
    }

    AuditCheck check() {
        DbSession s;
        EXPECT_TRUE(s.ok());
        return CheckAuditChain(s.db());
    }

    // A change made on the file through a connection of its own, as another program would.
    static void outside(const std::string& statement) {
        ASSERT_TRUE(test::execOn(MainDbPath(), statement)) << statement;
    }

    test::TempDir dir{true};
};

TEST_F(AuditLogTest, RowsAreNumberedLinkedAndKeepWhatTheySay) {
    AuditEntry odd;
    odd.userLevel = 2;
    odd.action = audit::kPointName;
    odd.pointId = 7;
    odd.oldValue = "冷库'1\"号";
    odd.newValue = std::string(200, 'x') + "\t;--";
    odd.rowCount = 1;
    const std::vector<AuditEntry> entries = {entryNo(1), odd, AuditEntry{}};
    {
        DbSession s;
        ASSERT_TRUE(s.ok());
        for (std::size_t i = 0; i < entries.size(); ++i)
            ASSERT_TRUE(AppendAudit(s.db(), entries[i], kNow + static_cast<std::time_t>(i)));
    }
    const auto rows = allRows();
    ASSERT_EQ(rows.size(), entries.size());
    std::string prev(64, '0');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const AuditRow& r = rows[i];
        EXPECT_EQ(r.seq, static_cast<int64_t>(i) + 1);
        EXPECT_EQ(r.time, SaveTimeText(kNow + static_cast<std::time_t>(i)));
        EXPECT_EQ(r.account, kAccountNames[static_cast<std::size_t>(entries[i].userLevel)]);
        EXPECT_EQ(r.entry.userLevel, entries[i].userLevel);
        EXPECT_EQ(r.entry.action, entries[i].action);
        EXPECT_EQ(r.entry.pointId, entries[i].pointId);
        EXPECT_EQ(r.entry.saveTime, entries[i].saveTime);
        EXPECT_EQ(r.entry.oldValue, entries[i].oldValue);
        EXPECT_EQ(r.entry.newValue, entries[i].newValue);
        EXPECT_EQ(r.entry.rowCount, entries[i].rowCount);
        EXPECT_EQ(r.prevHash, prev);
        EXPECT_EQ(r.hash.size(), 64u);
        EXPECT_EQ(r.hash.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(r.station, thisHost());
        EXPECT_EQ(r.hash, AuditHash(r));
        prev = r.hash;
    }
    EXPECT_FALSE(check().brokenAt);
}

TEST_F(AuditLogTest, HashCoversEveryColumnButItself) {
    appendRows(1);
    const AuditRow row = allRows().at(0);
    const std::vector<std::pair<const char*, std::function<void(AuditRow&)>>> changes = {
        {"seq", [](AuditRow& r) { r.seq = 2; }},
        {"time", [](AuditRow& r) { r.time[18] ^= 1; }},
        {"level", [](AuditRow& r) { r.entry.userLevel = 2; }},
        {"account", [](AuditRow& r) { r.account = "高级管理员"; }},
        {"action", [](AuditRow& r) { r.entry.action = audit::kAddRecord; }},
        {"point", [](AuditRow& r) { r.entry.pointId = 3; }},
        {"save time", [](AuditRow& r) { r.entry.saveTime = ""; }},
        {"old value", [](AuditRow& r) { r.entry.oldValue = "25.4/60.1"; }},
        {"new value", [](AuditRow& r) { r.entry.newValue += " "; }},
        {"row count", [](AuditRow& r) { r.entry.rowCount = 0; }},
        {"previous hash", [](AuditRow& r) { r.prevHash[0] = '1'; }},
        {"station", [](AuditRow& r) { r.station += "2"; }},
        {"station blanked", [](AuditRow& r) { r.station.clear(); }},
        // Text moved from one field to the next must not hash alike.
        {"field boundary",
         [](AuditRow& r) {
             r.entry.saveTime += r.entry.oldValue.substr(0, 1);
             r.entry.oldValue.erase(0, 1);
         }},
    };
    for (const auto& [what, change] : changes) {
        AuditRow changed = row;
        change(changed);
        EXPECT_NE(AuditHash(changed), row.hash) << what;
    }
    AuditRow sameButHash = row;
    sameButHash.hash = std::string(64, 'f');
    EXPECT_EQ(AuditHash(sameButHash), row.hash);
}

// Each way of changing a chain from outside, and the row the check must name.
TEST_F(AuditLogTest, CheckNamesTheFirstRowWhereTheChainBreaks) {
    struct Case {
        const char* what;
        std::function<void(const std::vector<AuditRow>&)> tamper;
        int64_t brokenAt;
    };
    auto forgedAt = [](const std::vector<AuditRow>& rows, int64_t seq, bool validHash) {
        AuditRow f = rows.at(static_cast<std::size_t>(seq) - 1);
        f.seq = seq;
        f.entry.newValue = "20.0/50.0";
        f.prevHash = rows.at(static_cast<std::size_t>(seq) - 2).hash;
        f.hash = validHash ? AuditHash(f) : std::string(64, 'a');
        return f;
    };
    auto insert = [](const AuditRow& f) {
        CAdoConnection db;
        ASSERT_TRUE(db.ConnectAccess(MainDbPath(), ""));
        ASSERT_FALSE(
            db.Execute(sql::kInsertAuditRow,
                       {f.seq, f.time, std::int64_t{f.entry.userLevel}, f.account, f.entry.action,
                        std::int64_t{f.entry.pointId}, f.entry.saveTime, f.entry.oldValue,
                        f.entry.newValue, f.entry.rowCount, f.prevHash, f.hash, f.station})
                .isNull());
    };
    // Rows 6... move one up, making room for a row 6 that was never appended.
    auto makeRoomAt6 = [] {
        outside("UPDATE Audit_Log SET Seq = Seq + 1000 WHERE Seq >= 6");
        outside("UPDATE Audit_Log SET Seq = Seq - 999 WHERE Seq >= 1000");
    };
    const std::vector<Case> cases = {
        {"a value changed",
         [](auto&) { outside("UPDATE Audit_Log SET NewValue = '30.0/50.0' WHERE Seq = 4"); }, 4},
        {"two rows changed: the first one counts",
         [](auto&) {
             outside("UPDATE Audit_Log SET RowCount = 0 WHERE Seq = 7");
             outside("UPDATE Audit_Log SET Account = '高级管理员' WHERE Seq = 3");
         },
         3},
        {"a row's station renamed",
         [](auto&) { outside("UPDATE Audit_Log SET Station = 'elsewhere' WHERE Seq = 4"); }, 4},
        {"a row's station blanked as if written before stations were named",
         [](auto&) { outside("UPDATE Audit_Log SET Station = '' WHERE Seq = 3"); }, 3},
        {"a row's level changed to a number of another kind",
         [](auto&) { outside("UPDATE Audit_Log SET UserLevel = 1.5 WHERE Seq = 2"); }, 2},
        {"a row changed and its hash made to fit: the next row no longer links",
         [&](const std::vector<AuditRow>& rows) {
             AuditRow f = rows.at(4);
             f.entry.oldValue = "0.0/0.0";
             outside("UPDATE Audit_Log SET OldValue = '0.0/0.0', Hash = '" + AuditHash(f) +
                     "' WHERE Seq = 5");
         },
         6},
        {"a row deleted", [](auto&) { outside("DELETE FROM Audit_Log WHERE Seq = 5"); }, 6},
        {"the first row deleted", [](auto&) { outside("DELETE FROM Audit_Log WHERE Seq = 1"); }, 2},
        {"a row put before the first",
         [&](const std::vector<AuditRow>& rows) {
             AuditRow f = rows.at(0);
             f.seq = 0;
             insert(f);
         },
         0},
        {"a row inserted in the middle with a fitting hash",
         [&](const std::vector<AuditRow>& rows) {
             makeRoomAt6();
             insert(forgedAt(rows, 6, true));
         },
         7},
        {"a row inserted in the middle without one",
         [&](const std::vector<AuditRow>& rows) {
             makeRoomAt6();
             insert(forgedAt(rows, 6, false));
         },
         6},
        {"rows renumbered to close a gap",
         [](auto&) {
             outside("DELETE FROM Audit_Log WHERE Seq = 8");
             outside("UPDATE Audit_Log SET Seq = Seq - 1 WHERE Seq > 8");
         },
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir local(true);
        test::makeInstalledDatabase();
        appendRows(10);
        const auto rows = allRows();
        ASSERT_EQ(rows.size(), 10u);
        ASSERT_FALSE(check().brokenAt);
        CloseIdleDbHandles();
        c.tamper(rows);
        const AuditCheck found = check();
        EXPECT_TRUE(found.readable);
        EXPECT_EQ(found.brokenAt, c.brokenAt);
        DbSession s;
        EXPECT_EQ(FirstBrokenAuditRow(s.db()), c.brokenAt);
        s.end();
        CloseIdleDbHandles();
    }
}

TEST_F(AuditLogTest, IntactChainOfAThousandRowsHolds) {
    appendRows(1000);
    const AuditCheck found = check();
    EXPECT_TRUE(found.readable);
    EXPECT_FALSE(found.brokenAt);
    EXPECT_EQ(allRows().back().seq, 1000);
}

// The check reads the chain in slices; breaks at and across their edges are still found.
TEST_F(AuditLogTest, BreaksAreFoundBeyondTheFirstSliceOfRows) {
    struct Case {
        const char* what;
        std::string statement;
        int64_t brokenAt;
    };
    const std::vector<Case> cases = {
        {"intact", "", 0},
        {"late row changed", "UPDATE Audit_Log SET OldValue = '' WHERE Seq = 8500", 8500},
        {"last row of a slice deleted", "DELETE FROM Audit_Log WHERE Seq = 4096", 4097},
        {"first row of a slice deleted", "DELETE FROM Audit_Log WHERE Seq = 4097", 4098},
        {"a whole slice deleted", "DELETE FROM Audit_Log WHERE Seq BETWEEN 4097 AND 8192", 8193},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir local(true);
        test::makeInstalledDatabase();
        appendRows(9000);
        CloseIdleDbHandles();
        if (!c.statement.empty())
            outside(c.statement);
        const AuditCheck found = check();
        EXPECT_TRUE(found.readable);
        if (c.brokenAt)
            EXPECT_EQ(found.brokenAt, c.brokenAt);
        else
            EXPECT_FALSE(found.brokenAt);
        CloseIdleDbHandles();
    }
}

TEST_F(AuditLogTest, CheckOfAHundredThousandRowsTakesWellUnderASecond) {
    appendRows(100000);
    const auto t0 = std::chrono::steady_clock::now();
    const AuditCheck found = check();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_FALSE(found.brokenAt);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    RecordProperty("check_ms", static_cast<int>(ms));
    std::printf("audit check of 100000 rows: %lld ms\n", static_cast<long long>(ms));
    // Sanitizer builds run several times slower; the limit is for the shipped build.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(ms, 1000);
#endif
}

TEST_F(AuditLogTest, UnreadableChainIsNeitherHeldNorBlamedOnARow) {
    appendRows(3);
    CloseIdleDbHandles();
    outside("DROP TABLE Audit_Log");
    const AuditCheck found = check();
    EXPECT_FALSE(found.readable);
    DbSession s;
    // What cannot be verified does not pass as intact.
    EXPECT_TRUE(FirstBrokenAuditRow(s.db()).has_value());
}

TEST_F(AuditLogTest, RolledBackChangeLeavesNeitherTheChangeNorItsRow) {
    appendRows(2);
    {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(
            s.db()
                .Execute(sql::kInsertTHData, {std::int64_t{1}, "2016-05-01 08:30:00", 25.3, 60.1})
                .isNull());
        ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
        ASSERT_FALSE(s.db().Execute(sql::kDeleteTHDataAll).isNull());
        AuditEntry e = entryNo(1);
        e.action = audit::kDeleteAll;
        ASSERT_TRUE(AppendAudit(s.db(), e, kNow));
        ASSERT_FALSE(s.db().Execute(sql::kRollback).isNull());
    }
    EXPECT_EQ(test::readSamples(MainDbPath()).size(), 1u);
    EXPECT_EQ(allRows().size(), 2u);
    // The number the rolled-back row had is the next one's: no gap.
    appendRows(1);
    const auto rows = allRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back().seq, 3);
    EXPECT_FALSE(check().brokenAt);
}

TEST_F(AuditLogTest, SecondWriterOfTheSameRowNumberIsRefused) {
    appendRows(1);
    // Another connection appends after this one read the chain's end: the number is taken.
    AuditRow stale = allRows().at(0);
    stale.seq = 2;
    stale.prevHash = stale.hash;
    stale.hash = AuditHash(stale);
    appendRows(1);
    CAdoConnection other;
    ASSERT_TRUE(other.ConnectAccess(MainDbPath(), ""));
    other.SetTraceEnabled(false);
    EXPECT_TRUE(other
                    .Execute(sql::kInsertAuditRow,
                             {stale.seq, stale.time, std::int64_t{stale.entry.userLevel},
                              stale.account, stale.entry.action, std::int64_t{stale.entry.pointId},
                              stale.entry.saveTime, stale.entry.oldValue, stale.entry.newValue,
                              stale.entry.rowCount, stale.prevHash, stale.hash, stale.station})
                    .isNull());
    other.Close();
    EXPECT_FALSE(check().brokenAt);
}

TEST_F(AuditLogTest, ViewerRangeIsByTimeInclusiveAndInOrder) {
    appendRows(10);
    const auto all = allRows();
    DbSession s;
    const auto some = ReadAuditRows(s.db(), all[2].time, all[5].time);
    s.end();
    ASSERT_EQ(some.size(), 4u);
    for (std::size_t i = 0; i < some.size(); ++i) EXPECT_EQ(some[i].seq, all[2 + i].seq);
    const auto loaded = LoadAuditRows(all[9].time, all[9].time);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(loaded->at(0).hash, all[9].hash);
    EXPECT_TRUE(LoadAuditRows(all[5].time, all[2].time)->empty());
}

TEST_F(AuditLogTest, LoadWithoutADatabaseIsAFailureNotAnEmptyList) {
    ASSERT_EQ(std::remove(MainDbPath().c_str()), 0);
    EXPECT_FALSE(LoadAuditRows("", "9999").has_value());
}

// An installed file of an earlier version: the five tables, no audit trail, no hand marker.
void makeOlderDatabase(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    CAdoConnection db;
    ASSERT_TRUE(db.ConnectEmptyFile(path, ""));
    for (const char* statement :
         {"CREATE TABLE Monitor_ID (ID INTEGER PRIMARY KEY, ID_Name TEXT, WarnSwitch INTEGER, "
          "TempWarnUp REAL, TempWarnLow REAL, RHWarnUp REAL, RHWarnLow REAL, TempDValue REAL, "
          "RHDValue REAL, PlaneGraphNo INTEGER, PlaneGraphX INTEGER, PlaneGraphY INTEGER, "
          "NowSyncDataID INTEGER)",
          "CREATE TABLE TH_Data (ID INTEGER, SaveTime TEXT, Temperature REAL, RH REAL)",
          "CREATE TABLE Alarm_Data (ID INTEGER, SaveTime TEXT, Alarm_Event TEXT, "
          "Temperature REAL, RH REAL, D_Value TEXT)",
          "CREATE TABLE PlaneGraph (ID INTEGER, GraphName TEXT, GraphFilePath TEXT)",
          "CREATE TABLE UserPasswordID (UserID TEXT, PasswordID TEXT)",
          "INSERT INTO TH_Data VALUES (1, '2016-05-01 08:30:00', 25.3, 60.1)",
          "INSERT INTO TH_Data VALUES (2, '2016-05-01 08:31:00', -5.0, 99.9)"})
        ASSERT_FALSE(db.Execute(statement).isNull()) << statement;
}

TEST(AuditSchema, OlderDatabaseGainsTheTrailAndTheHandMarker) {
    test::TempDir dir(true);
    makeOlderDatabase(MainDbPath());
    const auto before = test::readSamples(MainDbPath());
    ASSERT_EQ(test::tableNames(MainDbPath()).size(), 5u);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);  // the second start finds everything in place
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(EnsureAuditSchema(s.db()));
        Recordset marks = s.db().Execute("SELECT EntrySource FROM TH_Data ORDER BY ID");
        ASSERT_EQ(marks.rowCount(), 2u);
        for (; !marks.isEOF(); marks.moveNext()) {
            EXPECT_FALSE(marks.isNullValue("EntrySource"));
            EXPECT_EQ(marks.get("EntrySource"), "");
        }
        EXPECT_TRUE(AppendAudit(s.db(), entryNo(1), kNow));
    }
    EXPECT_EQ(test::readSamples(MainDbPath()), before);
    const auto tables = test::tableNames(MainDbPath());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "Audit_Log"), tables.end());
    // The statements of the Part keep their column lists: a row inserted by them is unmarked,
    // a hand-entered one carries the marker.
    DbSession s;
    ASSERT_FALSE(
        s.db()
            .Execute(sql::kInsertTHData, {std::int64_t{3}, "2016-05-02 00:00:00", 1.0, 2.0})
            .isNull());
    ASSERT_FALSE(s.db()
                     .Execute("UPDATE TH_Data SET EntrySource = ? WHERE ID = 2",
                              {std::string(sql::kHandEntryMarker)})
                     .isNull());
    Recordset marks = s.db().Execute("SELECT ID, EntrySource FROM TH_Data ORDER BY ID");
    std::vector<std::string> got;
    for (; !marks.isEOF(); marks.moveNext()) got.push_back(marks.get("EntrySource"));
    EXPECT_EQ(got, (std::vector<std::string>{"", "手工录入", ""}));
    EXPECT_FALSE(FirstBrokenAuditRow(s.db()).has_value());
    s.end();
    CloseIdleDbHandles();
}

TEST(AuditSchema, NewDatabaseFilesComeWithTheTrailAndTheMarker) {
    test::TempDir dir(true);
    test::makeInstalledDatabase();
    const auto declared = test::declarationsOf(MainDbPath(), "TH_Data");
    ASSERT_FALSE(declared.empty());
    EXPECT_NE(declared.front().find("EntrySource TEXT NOT NULL DEFAULT ''"), std::string::npos);
    const auto tables = test::tableNames(MainDbPath());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "Audit_Log"), tables.end());
    CloseIdleDbHandles();
}

// A trail written before rows named their station: the column is added, the old rows
// still verify, and new rows name this station.
TEST_F(AuditLogTest, TrailWithoutStationsGainsTheColumnAndKeepsItsChain) {
    CloseIdleDbHandles();
    outside("DROP TABLE Audit_Log");
    outside("CREATE TABLE Audit_Log (Seq INTEGER PRIMARY KEY, LogTime TEXT NOT NULL, "
            "UserLevel INTEGER NOT NULL, Account TEXT NOT NULL, Action TEXT NOT NULL, "
            "PointID INTEGER NOT NULL, SaveTime TEXT NOT NULL, OldValue TEXT NOT NULL, "
            "NewValue TEXT NOT NULL, RowCount INTEGER NOT NULL, PrevHash TEXT NOT NULL, "
            "Hash TEXT NOT NULL)");
    std::string prev(64, '0');
    for (int64_t seq = 1; seq <= 2; ++seq) {
        AuditRow old;
        old.seq = seq;
        old.time = SaveTimeText(kNow + seq);
        old.account = kAccountNames[0];
        old.entry = entryNo(seq);
        old.entry.userLevel = 0;
        old.prevHash = prev;
        old.hash = AuditHash(old);  // no station: hashed as such rows always were
        prev = old.hash;
        outside("INSERT INTO Audit_Log VALUES (" + std::to_string(seq) + ", '" + old.time +
                "', 0, '" + old.account + "', '" + old.entry.action + "', " +
                std::to_string(old.entry.pointId) + ", '" + old.entry.saveTime + "', '" +
                old.entry.oldValue + "', '" + old.entry.newValue + "', " +
                std::to_string(old.entry.rowCount) + ", '" + old.prevHash + "', '" + old.hash +
                "')");
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);  // the second start finds the column in place
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(EnsureAuditSchema(s.db()));
    }
    EXPECT_FALSE(check().brokenAt);
    appendRows(1);
    const auto rows = allRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].station, "");
    EXPECT_EQ(rows[1].station, "");
    EXPECT_EQ(rows[2].station, thisHost());
    EXPECT_EQ(rows[2].prevHash, prev);
    EXPECT_FALSE(check().brokenAt);
}

// Several stations appending to one database: every append succeeds and the trail stays
// one chain, numbered without gaps or repeats.
class AuditWriters : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        std::string reason;
        if (!test::installMainDatabase(GetParam(), reason))
            GTEST_SKIP() << reason;
    }
    void TearDown() override {
        CloseIdleDbHandles();
        test::forgetMainDatabase();
    }

    static bool connect(CAdoConnection& db) {
        return db.ConnectAccess(MainDbLocation(), "") && db.SetConnectTimeOut(0);
    }

    test::TempDir dir{true};
};

TEST_P(AuditWriters, ConcurrentAppendsKeepOneUnbrokenChain) {
    constexpr int kWriters = 3;
    constexpr int kEach = 40;
    std::vector<int> failures(kWriters, 0);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w, &failures] {
            CAdoConnection db;
            if (!connect(db)) {
                failures[static_cast<std::size_t>(w)] = kEach;
                return;
            }
            for (int i = 0; i < kEach; ++i) {
                const bool ok = !db.Execute(sql::kBegin).isNull() &&
                                AppendAudit(db, entryNo(w * kEach + i), kNow + i) &&
                                !db.Execute(sql::kCommit).isNull();
                if (!ok) {
                    db.Execute(sql::kRollback);
                    ++failures[static_cast<std::size_t>(w)];
                }
            }
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
    CAdoConnection db;
    ASSERT_TRUE(connect(db));
    const auto rows = ReadAuditRows(db, "", "9999-12-31 23:59:59");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kWriters * kEach));
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].seq, int64_t(i) + 1);
    const AuditCheck found = CheckAuditChain(db);
    EXPECT_TRUE(found.readable);
    EXPECT_FALSE(found.brokenAt);
}

std::string engineLabel(const ::testing::TestParamInfo<test::Engine>& info) {
    return test::engineName(info.param);
}
INSTANTIATE_TEST_SUITE_P(Engines, AuditWriters,
                         ::testing::Values(test::Engine::File, test::Engine::Server), engineLabel);

// On the server a second station's append waits for the first one's transaction, then
// links to the row it committed (without the wait it would read the same end of the chain
// and its row number would be refused).
TEST(AuditServer, AnAppendWaitsForTheTransactionHoldingTheChainsEnd) {
    test::TempDir dir(true);
    std::string reason;
    if (!test::installMainDatabase(test::Engine::Server, reason))
        GTEST_SKIP() << reason;
    CAdoConnection first;
    CAdoConnection second;
    CAdoConnection watcher;
    for (CAdoConnection* db : {&first, &second, &watcher})
        ASSERT_TRUE(db->ConnectAccess(MainDbLocation(), ""));
    ASSERT_TRUE(second.SetConnectTimeOut(0));
    ASSERT_FALSE(first.Execute(sql::kBegin).isNull());
    ASSERT_TRUE(AppendAudit(first, entryNo(1), kNow));

    bool secondAppended = false;
    std::thread other([&] {
        secondAppended = !second.Execute(sql::kBegin).isNull() &&
                         AppendAudit(second, entryNo(2), kNow + 1) &&
                         !second.Execute(sql::kCommit).isNull();
    });
    // Commit only once the second station is seen waiting for the lock.
    const bool waiting = test::waitUntil([&] {
        const Recordset rs = watcher.Execute(
            "SELECT COUNT(*) AS Waiting FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
        return !rs.isNull() && !rs.isEOF() && rs.getInt("Waiting") == 1;
    });
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(first.Execute(sql::kCommit).isNull());
    other.join();
    EXPECT_TRUE(secondAppended);

    const auto rows = ReadAuditRows(watcher, "", "9999-12-31 23:59:59");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].entry.newValue, entryNo(1).newValue);
    EXPECT_EQ(rows[1].entry.newValue, entryNo(2).newValue);
    EXPECT_EQ(rows[1].prevHash, rows[0].hash);
    EXPECT_FALSE(CheckAuditChain(watcher).brokenAt);
    for (CAdoConnection* db : {&first, &second, &watcher}) db->Close();
    test::forgetMainDatabase();
}

TEST_F(AuditLogTest, StartUpReportsABreakAndStillRecordsTheStart) {
    EXPECT_TRUE(StartAuditTrail(1, kNow).empty());
    appendRows(4);
    CloseIdleDbHandles();
    outside("UPDATE Audit_Log SET Action = '添加数据' WHERE Seq = 3");
    const auto texts = StartAuditTrail(0, kNow + 60);
    EXPECT_EQ(texts, (std::vector<std::string>{"审计记录被篡改\n第3条"}));
    const auto rows = allRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.front().entry.action, audit::kProgramStart);
    EXPECT_EQ(rows.front().account, "管理员");
    EXPECT_EQ(rows.back().entry.action, audit::kProgramStart);
    EXPECT_EQ(rows.back().account, "普通用户");
    EXPECT_EQ(rows.back().time, SaveTimeText(kNow + 60));
    // The new row links to the chain as found: the break stays at the row it was made in.
    DbSession s;
    EXPECT_EQ(FirstBrokenAuditRow(s.db()), 3);
}

TEST(AuditStartUp, WithoutADatabaseSaysTheTrailCannotBeKept) {
    test::TempDir dir(true);
    EXPECT_EQ(StartAuditTrail(0, kNow), (std::vector<std::string>{kAuditSchemaFailedText}));
    EXPECT_FALSE(AppendAudit(entryNo(1), kNow));
}

// The program's own start-up and end: one start row, one stop row however often the end is
// reached, and a broken chain shown to the operator.
TEST_F(AuditLogTest, RecorderRecordsItsStartAndStopOnce) {
    test::RecordingNotifier notifier;
    {
        Recorder app(notifier);
        ASSERT_EQ(app.PrepareDatabases(), DbFilesStatus::Ready);
        app.UserLevel() = 2;
        app.Shutdown();
        app.Shutdown();
    }  // and once more from the destructor
    EXPECT_TRUE(notifier.messages().empty());
    auto rows = allRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].entry.action, audit::kProgramStart);
    EXPECT_EQ(rows[0].account, "普通用户");
    EXPECT_EQ(rows[1].entry.action, audit::kProgramStop);
    EXPECT_EQ(rows[1].account, "高级管理员");

    CloseIdleDbHandles();
    outside("DELETE FROM Audit_Log WHERE Seq = 1");
    {
        Recorder app(notifier);
        app.PrepareDatabases();
    }
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, AuditBrokenText(2));
    rows = allRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].entry.action, audit::kProgramStart);
    EXPECT_EQ(rows[2].entry.action, audit::kProgramStop);
}

TEST(AuditRecorder, WithoutAMainDatabaseRecordsNothingAndWritesNoFile) {
    test::TempDir dir(true);
    test::RecordingNotifier notifier;
    {
        Recorder app(notifier);
        EXPECT_EQ(app.PrepareDatabases(), DbFilesStatus::MainMissing);
    }
    std::vector<std::string> texts;
    for (const auto& m : notifier.messages()) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"缺少数据库文件！"}));
    EXPECT_FALSE(std::filesystem::exists(MainDbPath()));
}

}  // namespace
