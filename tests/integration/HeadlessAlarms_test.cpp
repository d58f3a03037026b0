// The shipped program in headless mode with live alarms on: alarm starts and ends as
// lines on standard error, their rows in both database files.
#include <gtest/gtest.h>

#include <signal.h>

#include "SimServer.h"
#include "common/IniFile.h"
#include "db/MainConnection.h"
#include "support/AlarmDataRows.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

LiveModel steady(double t, double h) {
    LiveModel m;
    m.baseTemp = t;
    m.baseRh = h;
    m.tempSwing = m.rhSwing = m.noise = 0.0;
    return m;
}

}  // namespace

TEST(HeadlessAlarms, AlarmStartsAndEndsArePrintedAndRecordedInBothDatabases) {
    test::TempDir dir(true);
    test::makeInstalledDatabase();
    NodeSim node(3);
    NodeSettings limits = node.settings();
    limits.tempUp = 200;  // 20.0 °C: the node's 22.0 °C is over it
    node.setSettings(limits);
    node.setLiveModel(steady(22.0, 55.0));
    SimServer sim(node);
    ASSERT_TRUE(sim.start());
    ASSERT_TRUE(IniFile::WriteString("./sys.ini", "基本参数", "数据通信端口", sim.slavePath()));
    ASSERT_TRUE(IniFile::WriteString("./sys.ini", "报警基本设置", "启用实时报警", "1"));

    test::ChildProcess app(VTH_RECORDER_BIN, {"--headless"});
    ASSERT_TRUE(app.waitForLine("alarm: node 3 ")) << app.output();
    EXPECT_NE(app.output().find("alarm: node 3 监测点3 温度上限报警 22.0/55.0 2.0/Normal"),
              std::string::npos)
        << app.output();
    sim.withNode([](NodeSim& n) { n.setLiveModel(steady(18.0, 55.0)); });
    ASSERT_TRUE(app.waitForLine("alarm end: node 3 ")) << app.output();
    EXPECT_NE(app.output().find("alarm end: node 3 监测点3 温度报警解除 18.0/55.0"), std::string::npos)
        << app.output();
    app.signal(SIGTERM);
    ASSERT_EQ(app.wait(3s), 0) << app.output();

    for (const std::string& file : {MainDbPath(), BackupDbPath()}) {
        SCOPED_TRACE(file);
        const auto rows = test::readAlarmRows(file);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].id, 3);
        EXPECT_EQ(rows[0].event, "温度上限报警");
        EXPECT_EQ(rows[0].dValue, "2.0/Normal");
        EXPECT_EQ(rows[1].event, "温度报警解除");
        EXPECT_DOUBLE_EQ(rows[1].temperature, 18.0);
        EXPECT_LE(rows[0].saveTime, rows[1].saveTime);
    }
}
