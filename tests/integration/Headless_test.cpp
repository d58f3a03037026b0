// The shipped program in headless mode against the simulated node.
#include <gtest/gtest.h>

#include <signal.h>

#include "SimServer.h"
#include "common/IniFile.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "db/MainConnection.h"
#include "link/NodeFrame.h"

using namespace vth;
using namespace std::chrono_literals;

TEST(Headless, PrintsLiveReadingsAndEndsCleanlyOnSignals) {
    for (int sig : {SIGINT, SIGTERM}) {
        test::TempDir dir;
        SimServer sim(NodeSim(4));
        ASSERT_TRUE(sim.start());
        ASSERT_TRUE(IniFile::WriteString((dir / "sys.ini").string(), "基本参数", "数据通信端口",
                                         sim.slavePath()));
        test::ChildProcess app(VTH_RECORDER_BIN, {"--headless"}, dir.path().string());
        ASSERT_TRUE(app.waitForLine("identified node 4")) << app.output();
        ASSERT_TRUE(app.waitForLine("node 4 temp ")) << app.output();
        ASSERT_TRUE(app.waitForLine(" online")) << app.output();
        const auto t0 = std::chrono::steady_clock::now();
        app.signal(sig);
        EXPECT_EQ(app.wait(3s), 0) << app.output();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    }
}

TEST(Headless, UnopenablePortIsReportedAndTheProgramStillRuns) {
    test::TempDir dir;
    ASSERT_TRUE(IniFile::WriteString((dir / "sys.ini").string(), "基本参数", "数据通信端口",
                                     "/nonexistent/tty"));
    test::ChildProcess app(VTH_RECORDER_BIN, {"--headless"}, dir.path().string());
    ASSERT_TRUE(app.waitForLine("打开通信COM失败!")) << app.output();
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(3s), 0) << app.output();
}

TEST(Headless, KilledInTheMiddleOfACollectionLosesNoRecordAndStoresNoneTwice) {
    test::TempDir dir(true);
    test::makeInstalledDatabase();
    SimServer sim(NodeSim(1));
    sim.withNode([](NodeSim& n) { n.generateLog(400, 37); });
    std::vector<NodeRecord> log;
    sim.withNode([&](NodeSim& n) { log = n.records(); });
    sim.setReplyDelayMs(2);
    ASSERT_TRUE(sim.start());
    ASSERT_TRUE(IniFile::WriteString("./sys.ini", "基本参数", "数据通信端口", sim.slavePath()));
    ASSERT_TRUE(IniFile::WriteString("./sys.ini", "一键同步设置", "同步完自动清空数据", "0"));

    {
        test::ChildProcess first(VTH_RECORDER_BIN, {"--headless"});
        ASSERT_TRUE(sim.waitFor([](const NodeSim& n) { return n.requestCount(0x19) >= 150; }, 20000))
            << first.output();
        first.signal(SIGKILL);
        EXPECT_NE(first.wait(3s), 0);
    }
    const auto partial = test::readSamples("./THDataBase.mdb").size();
    EXPECT_GT(partial, 100u);
    EXPECT_LT(partial, 390u);

    test::ChildProcess second(VTH_RECORDER_BIN, {"--headless"});
    ASSERT_TRUE(second.waitForLine("history: 400 of 400", 30s)) << second.output();
    second.signal(SIGTERM);
    EXPECT_EQ(second.wait(3s), 0);

    std::vector<test::SampleRow> want;
    for (const auto& r : log) {
        const double t = r.temp / 10.0, h = r.rh / 10.0;
        if (r.stamp == kNoTimeStamp || t < -40 || t > 125 || h < 0 || h > 100)
            continue;
        want.push_back({1, formatLocalTime(nodeTimeToTimeT(r.stamp)), t, h});
    }
    for (const std::string& file : {std::string("./THDataBase.mdb"), BackupDbPath()}) {
        const auto got = test::readSamples(file);
        ASSERT_EQ(got.size(), want.size()) << file;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].saveTime, want[i].saveTime) << file << " row " << i;
            EXPECT_NEAR(got[i].temperature, want[i].temperature, 1e-9);
        }
    }
    EXPECT_EQ(test::readPointColumn("./THDataBase.mdb", 1, "NowSyncDataID"), "400");
}
