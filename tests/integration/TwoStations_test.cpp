// Two stations, each with its own working folder, port, node and backup, set up through
// their sys.ini to collect into one central server database at the same time: the server
// holds both nodes' rows, each backup only its own, each station's curves and exports see
// both nodes, and the audit trail is one chain naming the stations' starts and stops.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SimServer.h"
#include "audit/AuditLog.h"
#include "common/IniFile.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "link/NodeFrame.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/WaitUntil.h"
#include "views/HisCurveQuery.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

struct Station {
    int nodeId;
    std::size_t records;
    std::filesystem::path folder;
    std::unique_ptr<SimServer> sim;
    std::unique_ptr<test::ChildProcess> app;
    std::vector<test::SampleRow> want;
};

TEST(TwoStations, CollectIntoOneServerDatabaseAtOnce) {
    test::TempDir dir(true);
    std::string reason;
    if (!test::installMainDatabase(test::Engine::Server, reason))
        GTEST_SKIP() << reason;
    const std::string url = MainDbLocation();

    std::vector<Station> stations(2);
    for (std::size_t i = 0; i < stations.size(); ++i) {
        Station& s = stations[i];
        s.nodeId = static_cast<int>(i) + 1;
        s.records = 120 + 30 * i;
        s.folder = dir.path() / ("station" + std::to_string(s.nodeId));
        std::filesystem::create_directories(s.folder / "backup-root");
        s.sim = std::make_unique<SimServer>(NodeSim(static_cast<uint8_t>(s.nodeId)));
        s.sim->withNode([&](NodeSim& n) {
            n.generateLog(s.records);
            for (const NodeRecord& r : n.records())
                s.want.push_back({s.nodeId, formatLocalTime(nodeTimeToTimeT(r.stamp)),
                                  r.temp / 10.0, r.rh / 10.0});
        });
        s.sim->setReplyDelayMs(2);
        ASSERT_TRUE(s.sim->start());
        const std::string ini = (s.folder / "sys.ini").string();
        ASSERT_TRUE(IniFile::WriteString(ini, "基本参数", "数据通信端口", s.sim->slavePath()));
        ASSERT_TRUE(IniFile::WriteString(ini, "一键同步设置", "同步完自动清空数据", "0"));
        ASSERT_TRUE(IniFile::WriteString(ini, "数据库", "主数据库", url));
    }
    // Both run at once, finding the server in their sys.ini; each child takes the backup
    // root it is started with.
    ::unsetenv("VORN_DB_URL");
    for (Station& s : stations) {
        ::setenv("VORN_BACKUP_ROOT", (s.folder / "backup-root").c_str(), 1);
        s.app = std::make_unique<test::ChildProcess>(VTH_RECORDER_BIN,
                                                     std::vector<std::string>{"--headless"},
                                                     s.folder.string());
    }
    ::setenv("VORN_DB_URL", url.c_str(), 1);
    for (Station& s : stations) {
        SCOPED_TRACE(s.nodeId);
        const std::string done = std::to_string(s.records);
        ASSERT_TRUE(test::waitUntil(
            [&] { return test::readPointColumn(url, s.nodeId, "NowSyncDataID") == done; }, 60s))
            << s.app->output();
    }
    for (Station& s : stations) {
        s.app->signal(SIGTERM);
        EXPECT_EQ(s.app->wait(5s), 0) << s.app->output();
        EXPECT_EQ(s.app->output().find(kAuditSchemaFailedText), std::string::npos)
            << s.app->output();
    }

    // The server: both nodes' rows, each once.
    std::vector<test::SampleRow> both = stations[0].want;
    both.insert(both.end(), stations[1].want.begin(), stations[1].want.end());
    const auto central = test::readSamples(url);
    ASSERT_EQ(central.size(), both.size());
    for (std::size_t i = 0; i < central.size(); ++i) {
        EXPECT_EQ(central[i].id, both[i].id) << i;
        EXPECT_EQ(central[i].saveTime, both[i].saveTime) << i;
        EXPECT_NEAR(central[i].temperature, both[i].temperature, 1e-9) << i;
    }
    // Each backup: its own node only.
    for (const Station& s : stations) {
        const auto local = test::readSamples(
            (s.folder / "backup-root" / "Termora" / "数据备份.mdb").string());
        EXPECT_EQ(local.size(), s.records) << s.nodeId;
        for (const auto& row : local) EXPECT_EQ(row.id, s.nodeId);
    }
    // One chain: two starts and two stops, whatever their order.
    DbSession session;
    ASSERT_TRUE(session.ok());
    const auto rows = ReadAuditRows(session.db(), "", "9999-12-31 23:59:59");
    int starts = 0, stops = 0;
    for (const AuditRow& r : rows) {
        starts += r.entry.action == audit::kProgramStart;
        stops += r.entry.action == audit::kProgramStop;
        EXPECT_FALSE(r.station.empty());
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(stops, 2);
    EXPECT_FALSE(FirstBrokenAuditRow(session.db()));
    session.end();
    CloseIdleDbHandles();

    // Station 1 sees node 2: its history curve of point 2, and its export of both points.
    ::unsetenv("VORN_DB_URL");
    std::filesystem::current_path(stations[0].folder);
    ASSERT_EQ(MainDbLocation(), url);
    {
        DbSession own;
        ASSERT_TRUE(own.ok());
        HisCurveRequest curve;
        curve.pointId = 2;
        curve.allTime = true;
        std::atomic<bool> stop{false};
        std::vector<HisChartLineData> line;
        ASSERT_TRUE(ReadHisCurveRows(own.db(), MakeHisCurveStatement(curve), stop, line));
        EXPECT_EQ(line.size(), stations[1].records);
    }
    CloseIdleDbHandles();
#ifdef VTH_EXPORT_BIN  // the export tool is built with the windows
    test::ChildProcess exporter(VTH_EXPORT_BIN, {"--workdir", stations[0].folder.string(),
                                                 "--table", "data", "--points", "1,2",
                                                 "--format", "txt", "both.txt"});
    ASSERT_EQ(exporter.wait(60s), 0) << exporter.output();
    std::ifstream exported(stations[0].folder / "both.txt", std::ios::binary);
    std::map<std::string, std::size_t> perPoint;
    std::string line;
    std::getline(exported, line);  // titles
    while (std::getline(exported, line)) {
        const std::size_t a = line.find('\t');
        ++perPoint[line.substr(a + 1, line.find('\t', a + 1) - a - 1)];
    }
    EXPECT_EQ(perPoint, (std::map<std::string, std::size_t>{{"1", stations[0].records},
                                                          {"2", stations[1].records}}));
#endif
    std::filesystem::current_path(dir.path());
    test::forgetMainDatabase();
}

}  // namespace
