// The wrapper's server engine on a throwaway PostgreSQL cluster: the same statements give
// the same texts as on the SQLite file, the wrapper's own statements are mapped, and a
// password never reaches a trace.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "db/CAdoConnection.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"
#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "db/PgConnection.h"
#include "db/PgSql.h"
#include "db/PrepareDatabaseFiles.h"
#include "settings/Md5.h"
#include "support/PgCluster.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

using namespace vth;

namespace {

const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};

class PgEngine : public ::testing::Test {
protected:
    void SetUp() override {
        cluster = test::PgCluster::shared();
        if (!cluster)
            GTEST_SKIP() << test::PgCluster::unavailableReason();
        url = cluster->createDatabase();
        ASSERT_FALSE(url.empty());
    }
    void TearDown() override { CloseIdleDbHandles(); }

    // Both engines with the installed database; [0] the file, [1] the server.
    void installBoth() {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile("./THDataBase.mdb", kPasswords, error)) << error;
        ASSERT_TRUE(CreateServerDatabase(url, kPasswords, error)) << error;
        ASSERT_TRUE(engines[0].ConnectAccess("./THDataBase.mdb", ""));
        ASSERT_TRUE(engines[1].ConnectAccess(url, "")) << engines[1].GetLastError();
        ASSERT_TRUE(engines[1].IsServer());
        ASSERT_FALSE(engines[0].IsServer());
    }

    // Every row as "col=value|..." texts, NULL as "<null>"; "<failed>" for a null recordset.
    static std::vector<std::string> texts(Recordset rs) {
        if (rs.isNull())
            return {"<failed>"};
        std::vector<std::string> out;
        for (; !rs.isEOF(); rs.moveNext()) {
            std::string line;
            for (const std::string& c : rs.columns())
                line += c + "=" + (rs.isNullValue(c) ? "<null>" : rs.get(c)) + "|";
            out.push_back(line);
        }
        return out;
    }

    test::TempDir dir{true};
    test::PgCluster* cluster = nullptr;
    std::string url;
    CAdoConnection engines[2];
};

struct StatementCase {
    std::string sql;
    std::vector<DbValue> params;
};

TEST_F(PgEngine, TheProgramsStatementsGiveTheSameRowsAndCountsOnBothEngines) {
    installBoth();
    // Arranged through the program's own statements, then read back.
    const StatementCase steps[] = {
        {sql::kInsertTHData, {int64_t{3}, std::string("2016-05-01 08:30:00"), 25.3, 60.0}},
        {sql::kInsertTHData, {int64_t{3}, std::string("2016-05-01 08:00:00"), -5.0, 100.0}},
        {sql::kInsertTHData, {int64_t{4}, std::string("2016-05-01 09:00:00"), 0.1, 0.0}},
        // Imported cells arrive as texts and land in number columns.
        {sql::kInsertTHData, {std::string("4"), std::string("2016-05-01 10:00:00"),
                              std::string("12.5"), std::string("40")}},
        {sql::kInsertTHDataByHand, {int64_t{3}, std::string("2016-05-01 08:45:00"), 20.0, 50.0,
                                    std::string(sql::kHandEntryMarker)}},
        {sql::kInsertMainsEvent, {std::string("2016-05-01 08:10:00"), std::string("市电断电")}},
        {sql::kInsertAlarmData, {int64_t{3}, std::string("2016-05-01 08:20:00"),
                                 std::string("温度超上限"), 30.5, 50.0, std::string("0.5/Normal")}},
        {sql::kInsertPlan, {int64_t{1}, std::string("一楼 'A'"), std::string("./background/1.bmp")}},
        {sql::kUpdateTempLimits, {30.0, -10.5, int64_t{3}}},
        {sql::kUpdatePointName, {std::string("冷库 \"1\""), int64_t{3}}},
        {sql::kUpdateNowSyncDataID, {int64_t{12}, int64_t{3}}},
        {sql::kUpdateTHData, {26.0, 61.5, int64_t{3}, std::string("2016-05-01 08:30:00")}},
        {sql::kRaiseLowTemperatures, {1.0, -5.0, int64_t{3}}},
        {sql::kDeleteTHDataOne, {int64_t{9}, std::string("2016-05-01 08:30:00")}},
        {sql::kSelectAllPoints, {}},
        {sql::kSelectNowSyncDataID, {int64_t{3}}},
        {sql::kSelectTHDataAll, {}},
        {sql::kSelectTHDataOfPointInRange,
         {int64_t{3}, std::string("2016-05-01 08:00:00"), std::string("2016-05-01 08:30:00")}},
        {sql::kSelectTHDataAllInRange,
         {std::string("2016-05-01 08:30:00"), std::string("2016-05-01 23:59:59")}},
        {sql::kSelectCurveOfPoint, {int64_t{4}}},
        {sql::kSelectLatestSaveTimeOfPoint, {int64_t{3}}},
        {sql::kSelectLatestSaveTimeOfPoint, {int64_t{200}}},
        {sql::kSelectAlarmsOfPoint, {int64_t{0}}},
        {sql::kSelectAlarmsOfPointInRange,
         {int64_t{3}, std::string("2016-05-01 00:00:00"), std::string("2016-05-02 00:00:00")}},
        {sql::kSelectPlans, {}},
        {sql::kSelectUser, {std::string("管理员")}},
        {sql::kSelectShiftCandidates, {int64_t{3}, 0.0, 0.0, 25.0, 100.0}},
        {sql::kDeleteTHDataRange, {std::string("2016-05-01 09:00:00"), std::string("2016-05-01 10:00:00")}},
        {sql::kSelectTHDataAll, {}},
        // Point settings and placements on plans.
        {sql::kUpdateWarnSwitch, {int64_t{1}, int64_t{3}}},
        {sql::kUpdateRHLimits, {85.0, 15.5, int64_t{3}}},
        {sql::kUpdateDValues, {0.5, -1.5, int64_t{3}}},
        {sql::kPlacePointByName, {int64_t{1}, int64_t{120}, int64_t{80}, std::string("冷库 \"1\"")}},
        {sql::kSelectPlacementsByName, {std::string("冷库 \"1\"")}},
        {sql::kRenumberPlanPoints, {int64_t{2}, int64_t{1}}},
        {sql::kSelectPlacedPoints, {}},
        {sql::kUnplacePointsOfPlan, {int64_t{2}}},
        {sql::kPlacePointByName, {int64_t{1}, int64_t{5}, int64_t{6}, std::string("监测点7")}},
        {sql::kUnplacePointByName, {std::string("监测点7")}},
        {sql::kPlacePointByName, {int64_t{1}, int64_t{5}, int64_t{6}, std::string("监测点8")}},
        {sql::kUnplaceAllPoints, {}},
        {sql::kSelectPlacements, {}},
        // Samples: restored, caught up in the backup, listed, shifted and deleted.
        {sql::kInsertTHDataWithSource, {int64_t{5}, std::string("2016-05-01 11:00:00"), 22.0, 45.0,
                                        std::string("")}},
        {sql::kInsertTHDataIfMissing, {int64_t{5}, std::string("2016-05-01 11:00:00"), 22.0, 45.0,
                                       int64_t{5}, std::string("2016-05-01 11:00:00"), 22.0, 45.0}},
        {sql::kInsertTHDataIfMissing, {int64_t{5}, std::string("2016-05-01 11:01:00"), 22.5, 45.5,
                                       int64_t{5}, std::string("2016-05-01 11:01:00"), 22.5, 45.5}},
        {sql::kSelectTHDataOfPointFrom, {int64_t{3}, std::string("2016-05-01 08:10:00")}},
        {sql::kSelectTHDataOfPoint, {int64_t{3}}},
        {sql::kSelectCurveOfPointInRange,
         {int64_t{3}, std::string("2016-05-01 08:00:00"), std::string("2016-05-01 08:40:00")}},
        {sql::kSelectTHDataInRange, {std::string("2016-05-01 08:40:00"), std::string("2016-05-01 11:00:00")}},
        {std::string(sql::kSelectTHDataOfPointsHead) + "?,?" + sql::kSelectOfPointsTail,
         {int64_t{5}, int64_t{3}}},
        {std::string(sql::kSelectTHDataOfPointsHead) + "?,?" + sql::kSelectOfPointsInRangeTail,
         {int64_t{5}, int64_t{3}, std::string("2016-05-01 08:30:00"), std::string("2016-05-01 11:00:00")}},
        {sql::kRaiseLowRH, {1.0, 50.0, int64_t{3}}},
        {sql::kLowerHighTemperatures, {0.5, 25.0, int64_t{3}}},
        {sql::kLowerHighRH, {0.5, 99.0, int64_t{3}}},
        {sql::kSelectTHDataAll, {}},
        {sql::kDeleteTHDataRangeOfPoint,
         {std::string("2016-05-01 11:00:00"), std::string("2016-05-01 11:00:30"), int64_t{5}}},
        {sql::kSelectTHDataAll, {}},
        {sql::kDeleteTHDataAll, {}},
        // Events.
        {sql::kInsertAlarmData, {int64_t{4}, std::string("2016-05-01 09:20:00"),
                                 std::string("湿度超下限"), 20.0, 10.0, std::string("")}},
        {sql::kInsertAlarmData, {int64_t{4}, std::string("2016-05-01 09:30:00"),
                                 std::string("湿度超下限"), 20.0, 9.0, std::string("")}},
        {std::string(sql::kSelectAlarmsOfPointsHead) + "?,?,?" + sql::kSelectOfPointsTail,
         {int64_t{0}, int64_t{3}, int64_t{4}}},
        {sql::kSelectAlarmDataInRange, {std::string("2016-05-01 08:15:00"), std::string("2016-05-01 09:25:00")}},
        {sql::kDeleteAlarmDataOne, {int64_t{3}, std::string("2016-05-01 08:20:00")}},
        {sql::kDeleteAlarmDataRangeOfPoint,
         {std::string("2016-05-01 09:25:00"), std::string("2016-05-01 09:35:00"), int64_t{4}}},
        {sql::kDeleteAlarmDataRange, {std::string("2016-05-01 00:00:00"), std::string("2016-05-01 09:20:00")}},
        {sql::kDeleteAlarmDataAll, {}},
        // Plans and accounts.
        {sql::kUpdatePlan, {std::string("二楼"), std::string("./background/2.bmp"), int64_t{1}}},
        {sql::kSelectPlans, {}},
        {sql::kDeleteAllPlans, {}},
        {sql::kSelectUserWithPassword, {std::string("管理员"), Md5Hex("admin1")}},
        {sql::kSelectUserWithPassword, {std::string("管理员"), Md5Hex("user0")}},
        {sql::kUpdatePassword, {Md5Hex("new-pw"), std::string("管理员")}},
        {sql::kSelectUser, {std::string("管理员")}},
    };
    for (const StatementCase& c : steps) {
        const Recordset onFile = engines[0].Execute(c.sql, c.params);
        const Recordset onServer = engines[1].Execute(c.sql, c.params);
        ASSERT_FALSE(onFile.isNull()) << c.sql << "\n" << engines[0].GetLastError();
        EXPECT_EQ(texts(onServer), texts(onFile)) << c.sql << "\n" << engines[1].GetLastError();
        EXPECT_EQ(onServer.recordsAffected(), onFile.recordsAffected()) << c.sql;
    }
}

// A closed session is kept for the next open of the same database; one the server has
// ended since (a restart), one that would be made otherwise (other libpq settings) and
// one unused for too long are not taken again, and the open still works.
TEST_F(PgEngine, KeptSessionsAreTakenAgainOnlyWhileTheyAreSound) {
    const auto backendOf = [this] {
        CAdoConnection db;
        EXPECT_TRUE(db.ConnectAccess(url, "")) << db.GetLastError();
        const Recordset rs = db.Execute("SELECT pg_backend_pid() AS pid");
        EXPECT_FALSE(rs.isNull()) << db.GetLastError();
        return rs.isNull() ? std::string() : rs.get("pid");
    };
    const std::string first = backendOf();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(backendOf(), first);

    ::setenv("PGAPPNAME", "another", 1);  // libpq reads it: a session of other settings
    const std::string other = backendOf();
    ::unsetenv("PGAPPNAME");
    EXPECT_NE(other, first);
    EXPECT_EQ(backendOf(), first);

    ASSERT_TRUE(cluster->stop());
    ASSERT_TRUE(cluster->start());
    const std::string afterRestart = backendOf();
    EXPECT_FALSE(afterRestart.empty());
    EXPECT_NE(afterRestart, first);

    CloseIdleDbHandles();
    const std::string afterClosing = backendOf();
    EXPECT_NE(afterClosing, afterRestart);

    // One left unused longer than the limit is not trusted.
    PgConnection::setMaxIdleAge(std::chrono::milliseconds(0));
    const std::string afterAging = backendOf();
    PgConnection::setMaxIdleAge(PgConnection::kDefaultMaxIdleAge);
    EXPECT_NE(afterAging, afterClosing);
    EXPECT_EQ(backendOf(), afterAging);
}

TEST_F(PgEngine, QueriesReadRowByRowStopWhenAskedAndLeaveTheConnectionUsable) {
    installBoth();
    for (CAdoConnection& db : engines) {
        std::vector<long long> ids;
        std::vector<double> limits;
        std::vector<bool> nulls;
        ASSERT_TRUE(db.ExecuteEach("SELECT ID, TempWarnUp, NULL AS NoValue FROM Monitor_ID "
                                   "WHERE ID >= ? ORDER BY ID",
                                   {int64_t{250}}, [&](const RowView& row) {
                                       ids.push_back(row.integer(row.indexOf("id")));
                                       limits.push_back(row.number(row.indexOf("TEMPWARNUP")));
                                       nulls.push_back(row.isNull(row.indexOf("NoValue")));
                                       return ids.size() < 3;
                                   }));
        EXPECT_EQ(ids, (std::vector<long long>{250, 251, 252}));
        EXPECT_EQ(limits, (std::vector<double>{100.0, 100.0, 100.0}));
        EXPECT_EQ(nulls, (std::vector<bool>{true, true, true}));
        const Recordset after = db.Execute(sql::kSelectNowSyncDataID, {int64_t{255}});
        ASSERT_FALSE(after.isNull()) << db.GetLastError();
        EXPECT_EQ(after.get("NowSyncDataID"), "0");
    }
}

TEST_F(PgEngine, TransactionsCommitRollBackAndAreRolledBackByClose) {
    installBoth();
    for (CAdoConnection& db : engines) {
        const std::string where = db.IsServer() ? "server" : "file";
        ASSERT_FALSE(db.Execute(sql::kBegin).isNull()) << where;
        ASSERT_FALSE(db.Execute(sql::kUpdateNowSyncDataID, {int64_t{7}, int64_t{1}}).isNull());
        ASSERT_FALSE(db.Execute(sql::kRollback).isNull()) << where;
        ASSERT_FALSE(db.Execute(sql::kBegin).isNull()) << where;
        ASSERT_FALSE(db.Execute(sql::kUpdateNowSyncDataID, {int64_t{8}, int64_t{2}}).isNull());
        ASSERT_FALSE(db.Execute(sql::kCommit).isNull()) << where;
        ASSERT_FALSE(db.Execute(sql::kBegin).isNull()) << where;
        ASSERT_FALSE(db.Execute(sql::kUpdateNowSyncDataID, {int64_t{9}, int64_t{3}}).isNull());
        db.Close();  // left open by an action that stopped half-way
        ASSERT_TRUE(db.Reopen()) << where;
        Recordset rs = db.Execute("SELECT ID, NowSyncDataID FROM Monitor_ID WHERE ID <= 3 ORDER BY ID");
        EXPECT_EQ(texts(rs), (std::vector<std::string>{"ID=1|NowSyncDataID=0|",
                                                       "ID=2|NowSyncDataID=8|",
                                                       "ID=3|NowSyncDataID=0|"}))
            << where;
    }
}

TEST_F(PgEngine, FailuresAreResultsInTheErrorBlockFormWithOneExecuteTrace) {
    installBoth();
    test::TraceCapture trace;
    const StatementCase bad[] = {
        {"SELECT * FROM NoSuchTable", {}},
        {sql::kSelectNowSyncDataID, {}},                       // a value short
        {sql::kSelectNowSyncDataID, {int64_t{1}, int64_t{2}}},  // one too many
        {"SELECT 1; SELECT 2", {}},
    };
    for (const StatementCase& c : bad) {
        trace.clear();
        EXPECT_TRUE(engines[1].Execute(c.sql, c.params).isNull()) << c.sql;
        const std::string error = engines[1].GetLastError();
        EXPECT_EQ(error.rfind("Description: ", 0), 0u) << error;
        EXPECT_NE(error.find("\r\nState: "), std::string::npos) << error;
        EXPECT_NE(error.find(", Source: PostgreSQL\r\n"), std::string::npos) << error;
        const auto lines = trace.lines();
        ASSERT_EQ(lines.size(), 1u) << c.sql;
        EXPECT_EQ(lines[0].rfind("Warning: Execute 方法发生异常. 错误信息: ", 0), 0u) << lines[0];
    }
}

TEST_F(PgEngine, WrapperOwnedStatementsAreMappedForTheServer) {
    installBoth();
    CAdoConnection& db = engines[1];
    EXPECT_FALSE(db.Execute(sql::kSecureDelete).isNull());
    EXPECT_FALSE(db.Execute(sql::kCheckpoint).isNull());
    const auto missing = MissingTables(db, kMainTables);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->empty());
    ASSERT_FALSE(db.Execute(sql::kDropPlaneGraph).isNull());
    EXPECT_EQ(MissingTables(db, kMainTables), std::vector<std::string>{"PlaneGraph"});
    EXPECT_TRUE(CreateMissingTables(db, kMainTables));
    EXPECT_EQ(MissingTables(db, kMainTables), std::vector<std::string>{});
    EXPECT_TRUE(db.SetConnectTimeOut(100));
    // Limits stay double precision: a single-precision column would read 0.1 back as
    // 0.100000001490116.
    ASSERT_FALSE(db.Execute(sql::kUpdateRHLimits, {99.9, 0.1, int64_t{5}}).isNull());
    Recordset rs = db.Execute("SELECT RHWarnUp, RHWarnLow FROM Monitor_ID WHERE ID = 5");
    EXPECT_EQ(rs.get("RHWarnUp"), "99.9");
    EXPECT_EQ(rs.get("RHWarnLow"), "0.1");
}

TEST_F(PgEngine, ServerDatabaseIsMadeOnceAndADatabaseWithTheTablesIsRefused) {
    std::string error;
    ASSERT_TRUE(CreateServerDatabase(url, kPasswords, error)) << error;
    CAdoConnection db;
    ASSERT_TRUE(db.ConnectAccess(url, ""));
    EXPECT_EQ(db.Execute("SELECT COUNT(*) AS n FROM Monitor_ID").get("n"), "255");
    EXPECT_EQ(db.Execute("SELECT COUNT(*) AS n FROM UserPasswordID").get("n"), "3");
    ASSERT_FALSE(db.Execute(sql::kUpdateNowSyncDataID, {int64_t{77}, int64_t{1}}).isNull());
    db.Close();

    EXPECT_FALSE(CreateServerDatabase(url, kPasswords, error));
    EXPECT_NE(error.find("holds the tables already"), std::string::npos) << error;
    ASSERT_TRUE(db.ConnectAccess(url, ""));
    EXPECT_EQ(db.Execute(sql::kSelectNowSyncDataID, {int64_t{1}}).get("NowSyncDataID"), "77");

    // One table is enough to refuse.
    const std::string other = cluster->createDatabase();
    CAdoConnection second;
    ASSERT_TRUE(second.ConnectAccess(other, ""));
    ASSERT_FALSE(second.Execute("CREATE TABLE th_data (x INTEGER)").isNull());
    second.Close();
    EXPECT_FALSE(CreateServerDatabase(other, kPasswords, error));
    ASSERT_TRUE(second.ConnectAccess(other, ""));
    EXPECT_EQ(MissingTables(second, kMainTables)->size(), kMainTables.size() - 1);
}

TEST_F(PgEngine, APasswordInTheUriNeverReachesTracesOrErrors) {
    test::TraceCapture trace;
    const std::string secret = "Xq9s3cretPw";
    const struct {
        std::string uri;
        const char* names;  // what the message must name
    } cases[] = {
        {"postgresql://postgres:" + secret + "@no-such-host.invalid/x", "no-such-host.invalid"},
        {"postgresql://postgres:" + secret + "@/nodb?host=/nonexistent-vth-socket",
         "/nonexistent-vth-socket"},
    };
    for (const auto& c : cases) {
        trace.clear();
        CAdoConnection db;
        EXPECT_FALSE(db.ConnectAccess(c.uri, ""));
        EXPECT_FALSE(db.IsOpen());
        const std::string error = db.GetLastError();
        std::string all = error + db.ConnectionString();
        for (const std::string& l : trace.lines()) all += l;
        EXPECT_EQ(all.find(secret), std::string::npos) << all;
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
        EXPECT_EQ(db.ConnectionString().rfind("Provider=PostgreSQL; Data Source=postgres", 0), 0u)
            << db.ConnectionString();
        EXPECT_NE(db.ConnectionString().find("postgres@"), std::string::npos)
            << db.ConnectionString();
        ASSERT_FALSE(trace.lines().empty());
        EXPECT_EQ(trace.lines()[0].rfind("Warning: 连接数据库发生异常. 错误信息: ", 0), 0u);
        EXPECT_FALSE(db.LastOpenFoundNoDatabase());
    }
}

}  // namespace

// A station that cannot reach its central server is told so once at start-up, with the
// server named and the reason given, never the password; it goes on and makes its backup.
TEST(PgStartUp, AServerThatCannotBeReachedIsNamedInOneMessage) {
    test::PgCluster* cluster = test::PgCluster::shared();
    if (!cluster)
        GTEST_SKIP() << test::PgCluster::unavailableReason();
    test::TempDir dir(true);
    const std::string existing = cluster->createDatabase();
    ASSERT_FALSE(existing.empty());
    std::string withStranger = existing;
    const std::size_t user = withStranger.find("user=postgres");
    ASSERT_NE(user, std::string::npos);
    withStranger.replace(user, 13, "user=stranger&password=s3cret-pw");
    struct Case {
        const char* what;
        std::string uri;
        std::string reasonNames;  // what the reason line must name
    };
    const std::vector<Case> cases = {
        {"unknown host", "postgresql://recorder:s3cret-pw@no-such-host.invalid/vorn_th",
         "no-such-host.invalid"},
        {"refused account", withStranger, "stranger"},
        {"no server there", "postgresql://recorder:s3cret-pw@/vorn_th?host=" +
                                dir.path().string() + "/nowhere",
         dir.path().string() + "/nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingNotifier notifier;
        const std::string backup = dir.path().string() + "/backup-" + c.what + ".mdb";
        EXPECT_EQ(PrepareDatabaseFiles(notifier, c.uri, backup), DbFilesStatus::Ready);
        const auto messages = notifier.messages();
        ASSERT_EQ(messages.size(), 1u);
        const std::string& text = messages[0].text;
        const std::string head = "无法连接数据库服务器：" + pgsql::WithoutPassword(c.uri) + "\n";
        ASSERT_EQ(text.substr(0, head.size()), head);
        EXPECT_NE(text.find(c.reasonNames, head.size()), std::string::npos) << text;
        EXPECT_EQ(text.find("s3cret-pw"), std::string::npos) << text;
        EXPECT_TRUE(std::filesystem::exists(backup));
    }
    CloseIdleDbHandles();
}

// The password of a station's server account comes from ~/.pgpass or PGPASSWORD (or a
// URI in the environment), never from sys.ini, which anyone at the desk can read: one
// written there is not used and the operator is told; a wrong one names the server.
TEST(PgStartUp, ThePasswordComesFromPgpassOrTheEnvironmentNeverFromSysIni) {
    test::PgCluster* cluster = test::PgCluster::shared();
    if (!cluster)
        GTEST_SKIP() << test::PgCluster::unavailableReason();
    test::TempDir dir(true);
    const std::string asAdmin = cluster->createDatabase();
    ASSERT_FALSE(asAdmin.empty());
    std::string error;
    ASSERT_TRUE(CreateServerDatabase(asAdmin, kPasswords, error)) << error;
    {
        CAdoConnection admin;
        ASSERT_TRUE(admin.ConnectAccess(asAdmin, ""));
        ASSERT_FALSE(admin.Execute(std::string("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") +
                                   test::PgCluster::kPasswordRole)
                         .isNull());
    }
    std::string url = asAdmin;
    url.replace(url.find("user=postgres"), 13,
                std::string("user=") + test::PgCluster::kPasswordRole);
    const std::string right = test::PgCluster::kPasswordOfRole;
    const std::string pgpass = (dir / "pgpass").string();
    {
        std::ofstream(pgpass) << "*:*:*:" << test::PgCluster::kPasswordRole << ":" << right << "\n";
        std::filesystem::permissions(pgpass, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_write);
    }

    struct Case {
        const char* what;
        std::string iniUrl;
        std::string envUrl;
        const char* pgPassword;  // nullptr: unset
        bool withPgpass;
        std::vector<std::string> messageStarts;  // what start-up shows, in order
        const char* reasonNames;                 // in the unreachable message's reason
    };
    const std::string unreachable = ServerUnreachableText(url, "");
    const std::vector<Case> cases = {
        {"wrong PGPASSWORD", url, "", "wrong-pw", false, {unreachable}, "password authentication failed"},
        {"no password at all", url, "", nullptr, false, {unreachable}, "password"},
        {"PGPASSWORD", url, "", right.c_str(), false, {}, ""},
        {"~/.pgpass", url, "", nullptr, true, {}, ""},
        {"password in sys.ini", url + "&password=" + right, "", nullptr, false,
         {kIniDbPasswordUnusedText, unreachable}, "password"},
        {"password in sys.ini, pgpass too", url + "&password=wrong-pw", "", nullptr, true,
         {kIniDbPasswordUnusedText}, ""},
        {"password in VORN_DB_URL", "", url + "&password=" + right, nullptr, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseIdleDbHandles();  // no session of an earlier case may be reused
        ASSERT_TRUE(IniFile::WriteString("./sys.ini", "数据库", "主数据库", c.iniUrl));
        if (c.envUrl.empty())
            ::unsetenv("VORN_DB_URL");
        else
            ::setenv("VORN_DB_URL", c.envUrl.c_str(), 1);
        if (c.pgPassword)
            ::setenv("PGPASSWORD", c.pgPassword, 1);
        else
            ::unsetenv("PGPASSWORD");
        ::setenv("PGPASSFILE", c.withPgpass ? pgpass.c_str() : (dir / "none").c_str(), 1);
        ::setenv("VORN_BACKUP_ROOT", dir.path().c_str(), 1);

        test::RecordingNotifier notifier;
        EXPECT_EQ(PrepareDatabaseFiles(notifier), DbFilesStatus::Ready);
        const auto messages = notifier.messages();
        ASSERT_EQ(messages.size(), c.messageStarts.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const std::string& text = messages[i].text;
            EXPECT_EQ(text.substr(0, c.messageStarts[i].size()), c.messageStarts[i]) << text;
            EXPECT_EQ(text.find(right), std::string::npos) << text;
            EXPECT_EQ(text.find("wrong-pw"), std::string::npos) << text;
            if (c.messageStarts[i] == unreachable) {
                EXPECT_NE(text.find(c.reasonNames, unreachable.size()), std::string::npos)
                    << text;
            }
        }
        // Reachable means the main database's sessions work under that account.
        if (messages.empty() || messages.back().text == kIniDbPasswordUnusedText) {
            CAdoConnection db;
            EXPECT_TRUE(db.ConnectAccess(MainDbLocation(), "")) << db.LastErrorDescription();
        }
    }
    ::unsetenv("VORN_DB_URL");
    ::unsetenv("PGPASSWORD");
    ::unsetenv("PGPASSFILE");
    CloseIdleDbHandles();
}
