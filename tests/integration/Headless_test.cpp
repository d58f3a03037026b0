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

namespace {

class HeadlessCollection : public ::testing::TestWithParam<test::Engine> {
protected:
    void TearDown() override { test::forgetMainDatabase(); }
};

TEST_P(HeadlessCollection, KilledInTheMiddleLosesNoRecordAndStoresNoneTwice) {
    test::TempDir dir(true);
    std::string reason;
    if (!test::installMainDatabase(GetParam(), reason))
        GTEST_SKIP() << reason;
    const std::string mainDb = MainDbLocation();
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
    const auto partial = test::readSamples(mainDb).size();
    EXPECT_GT(partial, 100u);
    EXPECT_LT(partial, 390u);
    // The rows records 1..last should give, skipping the invalid ones.
    const auto expected = [&](std::size_t last) {
        std::vector<test::SampleRow> want;
        for (std::size_t i = 0; i < last; ++i) {
            const NodeRecord& r = log[i];
            const double t = r.temp / 10.0, h = r.rh / 10.0;
            if (r.stamp == kNoTimeStamp || t < -40 || t > 125 || h < 0 || h > 100)
                continue;
            want.push_back({1, formatLocalTime(nodeTimeToTimeT(r.stamp)), t, h});
        }
        return want;
    };
    const auto expectRows = [](const std::string& file, const std::vector<test::SampleRow>& want) {
        const auto got = test::readSamples(file);
        ASSERT_EQ(got.size(), want.size()) << file;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].saveTime, want[i].saveTime) << file << " row " << i;
            EXPECT_NEAR(got[i].temperature, want[i].temperature, 1e-9);
        }
    };

    // Stopped by a service manager in the middle: out within 2 s, and the position names
    // the last record whose row is stored, in both files.
    {
        test::ChildProcess second(VTH_RECORDER_BIN, {"--headless"});
        uint64_t asked = 0;
        sim.withNode([&](NodeSim& n) { asked = n.requestCount(0x19); });
        ASSERT_TRUE(sim.waitFor([&](const NodeSim& n) { return n.requestCount(0x19) >= asked + 80; },
                                20000))
            << second.output();
        const auto t0 = std::chrono::steady_clock::now();
        second.signal(SIGTERM);
        EXPECT_EQ(second.wait(3s), 0) << second.output();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    }
    const std::size_t position =
        std::stoul(test::readPointColumn(mainDb, 1, "NowSyncDataID"));
    EXPECT_GT(position, partial);
    EXPECT_LT(position, 400u);
    expectRows(mainDb, expected(position));
    expectRows(BackupDbPath(), expected(position));

    test::ChildProcess third(VTH_RECORDER_BIN, {"--headless"});
    ASSERT_TRUE(third.waitForLine("history: 400 of 400", 30s)) << third.output();
    third.signal(SIGTERM);
    EXPECT_EQ(third.wait(3s), 0);
    expectRows(mainDb, expected(400));
    expectRows(BackupDbPath(), expected(400));
    EXPECT_EQ(test::readPointColumn(mainDb, 1, "NowSyncDataID"), "400");
}

std::string engineLabel(const ::testing::TestParamInfo<test::Engine>& info) {
    return test::engineName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Engines, HeadlessCollection,
                         ::testing::Values(test::Engine::File, test::Engine::Server), engineLabel);

}  // namespace
