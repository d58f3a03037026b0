// History collection and node settings replies end to end: the simulated node on a pty,
// the link, the reply handlers and real database files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "SimServer.h"
#include "link/Recorder.h"
#include "db/CAdoConnection.h"
#include "db/MainConnection.h"
#include "db/NodeStore.h"
#include "link/NodeFrame.h"
#include "support/ManualClock.h"
#include "support/PgCluster.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/WaitUntil.h"

using namespace vth;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

class HistoryTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        std::string reason;
        if (!test::installMainDatabase(GetParam(), reason))
            GTEST_SKIP() << reason;
        ASSERT_TRUE(sim.start());
    }
    void TearDown() override {
        if (app)
            app->Shutdown();
        test::forgetMainDatabase();
    }

    void start(bool autoSync, bool clearAfter, uint32_t synced = 0,
               Clock& clock = SystemClock()) {
        app = std::make_unique<Recorder>(notifier, nullptr, clock);
        SysSettings& s = app->settings();
        s.CommPort = sim.slavePath();
        s.PollIntervalMs = 50;
        s.AutoSyncHistory = autoSync ? 1 : 0;
        s.ClearAfterSync = clearAfter ? 1 : 0;
        s.AutoSyncNodeTime = 0;
        app->PrepareDatabases();
        if (app->LoadPoints() && synced != 0) {
            ASSERT_TRUE(WriteNowSyncDataID(1, synced));
        }
        app->OpenLink();
        app->link().RequestNodeId();
    }

    std::vector<NodeRecord> log() {
        std::vector<NodeRecord> r;
        sim.withNode([&](NodeSim& n) { r = n.records(); });
        return r;
    }
    uint64_t heard(uint8_t code) {
        uint64_t c = 0;
        sim.withNode([&](NodeSim& n) { c = n.requestCount(code); });
        return c;
    }
    std::string position() { return test::readPointColumn(MainDbLocation(), 1, "NowSyncDataID"); }

    // The rows records first..last of the node's log should give, skipping invalid ones.
    static std::vector<test::SampleRow> expected(const std::vector<NodeRecord>& log,
                                                 uint32_t first, uint32_t last) {
        std::vector<test::SampleRow> rows;
        for (uint32_t n = first; n <= last; ++n) {
            const NodeRecord& r = log[n - 1];
            const double t = r.temp / 10.0, h = r.rh / 10.0;
            if (r.stamp == kNoTimeStamp || t < -40 || t > 125 || h < 0 || h > 100)
                continue;
            rows.push_back({1, formatLocalTime(nodeTimeToTimeT(r.stamp)), t, h});
        }
        return rows;
    }

    static void expectSameRows(const std::vector<test::SampleRow>& got,
                               const std::vector<test::SampleRow>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].saveTime, want[i].saveTime) << i;
            EXPECT_NEAR(got[i].temperature, want[i].temperature, 1e-9) << i;
            EXPECT_NEAR(got[i].rh, want[i].rh, 1e-9) << i;
        }
    }

    test::TempDir dir{true};
    test::ManualClock clock;  // outlives the recorder whose threads wait on it
    test::RecordingNotifier notifier;
    SimServer sim{NodeSim(1)};
    std::unique_ptr<Recorder> app;
};

}  // namespace

TEST_P(HistoryTest, CollectsFromTheStoredPositionIntoBothDatabasesThenClearsTheLog) {
    sim.withNode([](NodeSim& n) { n.generateLog(100); });
    const auto nodeLog = log();
    start(true, true, 40);
    ASSERT_TRUE(waitUntil([&] { return heard(cmd::kClearRecords) == 1 && position() == "0"; }, 20s));
    const auto want = expected(nodeLog, 41, 100);
    expectSameRows(test::readSamples(MainDbLocation()), want);
    expectSameRows(test::readSamples(BackupDbPath()), want);
    EXPECT_EQ(heard(cmd::kReadRecord), 60u);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(app->replies().history().syncing, 0);
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_P(HistoryTest, InvalidRecordsAreSkippedAndThePositionStaysOnTheLastStored) {
    sim.withNode([](NodeSim& n) { n.generateLog(24, 5); });  // 5, 10, 15, 20 spoiled
    const auto nodeLog = log();
    start(true, false);
    ASSERT_TRUE(waitUntil([&] { return heard(cmd::kReadRecord) == 24 && app->replies().history().syncing == 0; }, 20s));
    expectSameRows(test::readSamples(MainDbLocation()), expected(nodeLog, 1, 24));
    EXPECT_EQ(test::readSamples(MainDbLocation()).size(), 20u);
    EXPECT_EQ(position(), "24");
    EXPECT_EQ(heard(cmd::kClearRecords), 0u);
    // A finished collection leaves nothing to start by hand.
    EXPECT_EQ(app->replies().StartHistorySync(), NodeReplies::SyncStart::AllDone);
    EXPECT_TRUE(notifier.waitForMessage("所有数据已经同步完成！"));
}

TEST_P(HistoryTest, WithoutAutomaticCollectionOnlyTheOperatorStartsIt) {
    sim.withNode([](NodeSim& n) { n.generateLog(10); });
    start(false, false);
    ASSERT_TRUE(waitUntil([&] { return heard(cmd::kReadRecordCount) == 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(heard(cmd::kReadRecord), 0u);
    EXPECT_TRUE(test::readSamples(MainDbLocation()).empty());
    ASSERT_TRUE(waitUntil([&] { return app->replies().history().recordCount == 10; }));
    EXPECT_EQ(app->replies().StartHistorySync(), NodeReplies::SyncStart::Started);
    ASSERT_TRUE(waitUntil([&] { return position() == "10"; }, 10s));
    EXPECT_EQ(test::readSamples(MainDbLocation()).size(), 10u);
}

TEST_P(HistoryTest, EmptyNodeLogResetsAStoredPosition) {
    start(true, true, 57);
    ASSERT_TRUE(waitUntil([&] { return position() == "0"; }));
    EXPECT_EQ(heard(cmd::kReadRecord), 0u);
}

TEST_P(HistoryTest, ConfirmedLimitWriteIsReadBackAndStored) {
    start(false, false);
    ASSERT_TRUE(waitUntil([&] { return app->points()[0].LinkState == kOnline; }));
    app->link().SetTempLimits(1, 25.3f, -10.05f);
    ASSERT_TRUE(waitUntil([&] { return test::readPointColumn(MainDbLocation(), 1, "TempWarnUp") == "25.2"; }));
    EXPECT_EQ(test::readPointColumn(MainDbLocation(), 1, "TempWarnLow"), "-10.0");
    EXPECT_FLOAT_EQ(app->points()[0].TempWarnUp, 25.2f);
    EXPECT_FLOAT_EQ(app->points()[0].TempWarnLow, -10.0f);
}

TEST_P(HistoryTest, RefusedWritesShowTheirMessages) {
    start(false, false);
    // The node's own limit, read and stored after identification.
    ASSERT_TRUE(waitUntil([&] { return test::readPointColumn(MainDbLocation(), 1, "TempWarnUp") == "35.0"; }));
    sim.setRefuseWrites(true);
    app->link().SetTempLimits(1, 30.0f, 10.0f);
    app->link().SetNormalInterval(1, 600);
    EXPECT_TRUE(notifier.waitForMessage("设置节点温度报警上下限失败，请重新设置！"));
    EXPECT_TRUE(notifier.waitForMessage("设置正常态存储时间间隔失败，请重新设置！"));
    EXPECT_EQ(test::readPointColumn(MainDbLocation(), 1, "TempWarnUp"), "35.0");
    EXPECT_FLOAT_EQ(app->points()[0].TempWarnUp, 35.0f);
}

TEST_P(HistoryTest, IntervalsReadBackIntoTheSettings) {
    start(false, false);
    ASSERT_TRUE(waitUntil([&] { return app->points()[0].LinkState == kOnline; }));
    app->link().SetNormalInterval(1, 90061);
    ASSERT_TRUE(waitUntil([&] { return app->settings().NormalInterval.hours == 25; }));
    EXPECT_EQ(app->settings().NormalInterval.minutes, 1);
    EXPECT_EQ(app->settings().NormalInterval.seconds, 1);
}

TEST_P(HistoryTest, NodeIdChangeDropsQueuedRequestsAndIdentifiesAgain) {
    start(false, false);
    ASSERT_TRUE(waitUntil([&] { return app->points()[0].LinkState == kOnline; }));
    const auto idents = heard(cmd::kIdentify);
    app->link().SetNodeId(1, 9);
    ASSERT_TRUE(waitUntil([&] { return app->points().CurPointIndex == 8; }));
    EXPECT_GT(heard(cmd::kIdentify), idents);
    ASSERT_TRUE(waitUntil([&] { return app->points()[8].LinkState == kOnline; }));
}

TEST_P(HistoryTest, APassingLockPausesTheCollectionWhichResumesByItself) {
    // A backup program held the main file for 25 s: before, 0 of 300 records had been
    // collected 35 s after the lock ended. Now it is retried every 10 s, said once.
    sim.withNode([](NodeSim& n) { n.generateLog(30); });
    const auto nodeLog = log();
    start(false, false, 0, clock);
    ASSERT_TRUE(waitUntil([&] { return app->replies().history().recordCount == 30; }));
    CAdoConnection other;
    ASSERT_TRUE(other.ConnectAccess(MainDbLocation(), ""));
    ASSERT_FALSE(other.Execute("BEGIN IMMEDIATE").isNull());
    // A server takes no lock at BEGIN; another program holding the table does.
    if (GetParam() == test::Engine::Server) {
        ASSERT_FALSE(other.Execute("LOCK TABLE TH_Data IN ACCESS EXCLUSIVE MODE").isNull());
    }
    EXPECT_EQ(app->replies().StartHistorySync(), NodeReplies::SyncStart::Started);
    ASSERT_TRUE(waitUntil([&] { return notifier.conditionActive(Condition::StorageFailing); }, 10s))
        << heard(cmd::kReadRecord) << " " << app->replies().history().syncedCount;
    ASSERT_TRUE(waitUntil([&] { return app->replies().storage().timerSet(); }));
    // Record 2 was asked for while record 1 was being committed; its answer is dropped.
    ASSERT_TRUE(waitUntil([&] { return heard(cmd::kReadRecord) == 2; }, 10s));
    app->replies().flushStorage();
    EXPECT_EQ(app->replies().history().syncedCount, 0u);
    // Still locked at the first retry: record 1 is asked for again, nothing is said.
    clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return heard(cmd::kReadRecord) == 4; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return app->replies().storage().timerSet(); }, 10s));
    EXPECT_EQ(app->replies().history().syncing, 1) << "the operator is told it is under way";
    other.Execute("ROLLBACK");
    other.Close();
    clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return position() == "30"; }, 15s));
    app->replies().flushStorage();
    expectSameRows(test::readSamples(MainDbLocation()), expected(nodeLog, 1, 30));
    expectSameRows(test::readSamples(BackupDbPath()), expected(nodeLog, 1, 30));
    EXPECT_EQ(notifier.conditionEvents(),
              (std::vector<std::string>{"raise: 写入历史温湿度数据时错误！", "clear: 历史数据写入已恢复"}));
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_P(HistoryTest, APositionThatCannotBeReadStopsTheCollectionInsteadOfStartingOver) {
    // Reading NowSyncDataID gave 0 on a failed SELECT, and every record was stored again.
    sim.withNode([](NodeSim& n) { n.generateLog(10); });
    start(true, false, 4);
    ASSERT_TRUE(waitUntil([&] { return position() == "10"; }, 10s));
    app->Shutdown();
    {
        CAdoConnection db;
        ASSERT_TRUE(db.ConnectAccess(MainDbLocation(), ""));
        ASSERT_FALSE(db.Execute("ALTER TABLE Monitor_ID RENAME TO Monitor_ID_away").isNull());
    }
    sim.withNode([](NodeSim& n) { n.generateLog(12); });
    const auto readsBefore = heard(cmd::kReadRecord);
    app.reset();
    start(true, false);
    ASSERT_TRUE(waitUntil([&] { return notifier.conditionActive(Condition::StorageFailing); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return app->replies().history().recordCount == 12; }));
    EXPECT_EQ(heard(cmd::kReadRecord), readsBefore);
    EXPECT_EQ(test::readSamples(MainDbLocation()).size(), 6u);
}

TEST_P(HistoryTest, AnUnwritableBackupIsOneLastingStateNotALinePerRecord) {
    sim.withNode([](NodeSim& n) { n.generateLog(5); });
    start(true, false);
    ASSERT_TRUE(waitUntil([&] { return position() == "5"; }, 10s));
    // Another program replaced the backup with something that is no database.
    const auto moveBackup = [](const std::string& from, const std::string& to) {
        for (const char* suffix : {"", "-wal", "-shm"})
            if (std::filesystem::exists(from + suffix))
                std::filesystem::rename(from + suffix, to + suffix);
    };
    const std::string away = dir.path().string() + "/backup-away.mdb";
    moveBackup(BackupDbPath(), away);
    std::ofstream(BackupDbPath()) << "not a database";
    sim.withNode([](NodeSim& n) {
        for (uint32_t i = 1; i <= 5; ++i)
            n.appendRecord({n.nodeStamp() + 60 * i, 215, 500});
    });
    app->link().RequestNodeId();
    ASSERT_TRUE(waitUntil([&] { return position() == "10"; }, 10s));
    app->replies().flushStorage();
    EXPECT_EQ(notifier.conditionEvents(),
              (std::vector<std::string>{"raise: 备份数据库无法写入：" + BackupDbPath()}));
    EXPECT_EQ(test::readSamples(MainDbLocation()).size(), 10u);
    std::filesystem::remove(BackupDbPath());
    moveBackup(away, BackupDbPath());
    sim.withNode([](NodeSim& n) { n.appendRecord({n.nodeStamp() + 600, 215, 500}); });
    app->link().RequestNodeId();
    ASSERT_TRUE(waitUntil([&] { return position() == "11"; }, 10s));
    app->replies().flushStorage();
    EXPECT_EQ(notifier.conditionEvents().back(), "clear: 备份数据库已恢复写入");
    // The rows it missed were caught up before the next record came.
    expectSameRows(test::readSamples(BackupDbPath()), test::readSamples(MainDbLocation()));
    EXPECT_EQ(test::readSamples(BackupDbPath()).size(), 11u);
}

namespace {

// The central server is restarted if a test leaves it stopped, so later tests find it.
struct ServerBackOnExit {
    test::PgCluster& cluster;
    bool stopped = false;
    ~ServerBackOnExit() {
        if (stopped)
            cluster.start();
    }
};

using HistoryOnServer = HistoryTest;

}  // namespace

TEST_P(HistoryOnServer, AServerStoppedWhileCollectingIsSaidOnceAndCollectionResumesWhenBack) {
    test::PgCluster* cluster = test::PgCluster::shared();
    ASSERT_NE(cluster, nullptr);
    sim.withNode([](NodeSim& n) { n.generateLog(30); });
    const auto nodeLog = log();
    start(false, false, 0, clock);
    ASSERT_TRUE(waitUntil([&] { return app->replies().history().recordCount == 30; }));
    app->replies().flushStorage();  // the stored position has been read
    ServerBackOnExit guard{*cluster};
    ASSERT_TRUE(cluster->stop());
    guard.stopped = true;
    EXPECT_EQ(app->replies().StartHistorySync(), NodeReplies::SyncStart::Started);
    ASSERT_TRUE(waitUntil([&] { return notifier.conditionActive(Condition::StorageFailing); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return app->replies().storage().timerSet(); }, 10s));
    // Live values go on while nothing can be stored.
    LiveModel steady;
    steady.baseTemp = 31.4;
    steady.tempSwing = 0;
    steady.noise = 0;
    sim.withNode([&](NodeSim& n) { n.setLiveModel(steady); });
    // The poller runs on the test's clock: steps short of the 10 s retry.
    const auto steadyShown = [&] { return std::fabs(app->points()[0].Temp - 31.4f) < 0.01f; };
    for (int step = 0; step < 100 && !steadyShown(); ++step) {
        clock.advance(50ms);
        waitUntil(steadyShown, 100ms);
    }
    ASSERT_TRUE(steadyShown());
    app->replies().flushStorage();
    EXPECT_EQ(app->replies().history().syncedCount, 0u);
    ASSERT_TRUE(app->replies().storage().timerSet());

    ASSERT_TRUE(cluster->start());
    guard.stopped = false;
    clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return position() == "30"; }, 15s));
    app->replies().flushStorage();
    expectSameRows(test::readSamples(MainDbLocation()), expected(nodeLog, 1, 30));
    expectSameRows(test::readSamples(BackupDbPath()), expected(nodeLog, 1, 30));
    EXPECT_EQ(notifier.conditionEvents(),
              (std::vector<std::string>{"raise: 写入历史温湿度数据时错误！", "clear: 历史数据写入已恢复"}));
    EXPECT_TRUE(notifier.messages().empty());
}

namespace {

std::string engineLabel(const ::testing::TestParamInfo<test::Engine>& info) {
    return test::engineName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Engines, HistoryTest,
                         ::testing::Values(test::Engine::File, test::Engine::Server), engineLabel);
// Only a server can be stopped under a running recorder.
INSTANTIATE_TEST_SUITE_P(Engines, HistoryOnServer, ::testing::Values(test::Engine::Server),
                         engineLabel);

}  // namespace
