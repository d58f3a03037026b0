// The shipped program replaces itself on a restart request (SIGHUP in headless mode): the
// same process, arguments and working directory, after a clean stop of link and database.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "SimServer.h"
#include "audit/AuditLog.h"
#include "common/IniFile.h"
#include "db/DbSession.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> lifecycleActions() {
    DbSession s;
    std::vector<std::string> out;
    for (const AuditRow& r : ReadAuditRows(s.db(), "", "9999-12-31 23:59:59"))
        if (r.entry.action == audit::kProgramStart || r.entry.action == audit::kProgramStop)
            out.push_back(r.entry.action);
    return out;
}

TEST(HeadlessRestart, SighupBringsTheProgramBackOnTheSameNodeAndFiles) {
    test::TempDir dir(true);
    test::makeInstalledDatabase();
    SimServer sim(NodeSim(4));
    ASSERT_TRUE(sim.start());
    ASSERT_TRUE(IniFile::WriteString("./sys.ini", "基本参数", "数据通信端口", sim.slavePath()));

    test::ChildProcess app(VTH_RECORDER_BIN, {"--headless"}, dir.path().string());
    ASSERT_TRUE(app.waitForLine("identified node 4")) << app.output();

    app.signal(SIGHUP);
    ASSERT_TRUE(app.waitForLine("restarting")) << app.output();
    const std::size_t restartAt = app.output().find("restarting");
    EXPECT_LT(app.output().find("stopped"), restartAt) << "link and database close first";
    // The new image: headless again (a windowed start would fail here without a display),
    // in the same directory, on the same port and node.
    ASSERT_TRUE(app.waitForLine("start: ", 10s, restartAt)) << app.output();
    ASSERT_TRUE(app.waitForLine("identified node 4", 10s, restartAt)) << app.output();
    ASSERT_TRUE(app.waitForLine(" online", 10s, restartAt)) << app.output();

    // Same process: the child this test started ends on SIGTERM as usual.
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(3s), 0) << app.output();
    EXPECT_EQ(lifecycleActions(), (std::vector<std::string>{audit::kProgramStart, audit::kProgramStop,
                                                            audit::kProgramStart, audit::kProgramStop}));
    DbSession s;
    EXPECT_FALSE(FirstBrokenAuditRow(s.db()));
}

}  // namespace
