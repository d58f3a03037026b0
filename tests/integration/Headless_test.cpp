// The shipped program in headless mode against the simulated node.
#include <gtest/gtest.h>

#include <signal.h>

#include "SimServer.h"
#include "app/IniFile.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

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
