// OK of device management on real files: the interval commands queued for the node, the
// port stored in sys.ini (bytes checked) and the restart, and the audit rows of each.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "link/NodeFrame.h"
#include "link/Recorder.h"
#include "settings/DeviceSettings.h"
#include "support/GbkBytes.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

class DeviceSettingsApply : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        app.UserLevel() = 1;
        app.points().CurPointIndex = 4;  // the link serves node 5
        restarts = 0;
    }

    bool apply(const DeviceSettingsValues& v) {
        return ApplyDeviceSettings(app, v, [this] {
            ++restarts;
            // The port is in the file before the restart reads it again.
            portInFileAtRestart = dir.read("sys.ini");
        });
    }

    DeviceSettingsValues unchanged() { return DeviceSettingsFromSettings(app.settings()); }

    std::vector<AuditRow> deviceRows() {
        DbSession s;
        std::vector<AuditRow> out;
        for (AuditRow& r : ReadAuditRows(s.db(), "", "9999-12-31 23:59:59"))
            if (r.entry.action == audit::kDeviceSettings)
                out.push_back(std::move(r));
        return out;
    }

    // (command, node, seconds) of every queued request in sending order.
    std::vector<std::array<uint32_t, 3>> queued() {
        std::vector<std::array<uint32_t, 3>> out;
        for (const Instruct& i : app.link().queuedRequests()) {
            const std::span<const uint8_t> f(i.frame.data(), i.len);
            out.push_back({static_cast<uint32_t>(i.cmd), static_cast<uint32_t>(i.nodeId), be32(f, 6)});
        }
        return out;
    }

    test::TempDir dir{true};
    test::RecordingNotifier ops;
    Recorder app{ops};
    int restarts = 0;
    std::string portInFileAtRestart;
};

TEST_F(DeviceSettingsApply, UnchangedValuesSendStoreAndRecordNothing) {
    EXPECT_TRUE(apply(unchanged()));
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "sys.ini"));
    EXPECT_TRUE(deviceRows().empty());
    EXPECT_TRUE(ops.messages().empty());
}

TEST_F(DeviceSettingsApply, ChangedIntervalsAreQueuedForTheServedNodeNormalFirst) {
    struct Case {
        const char* what;
        IntervalValue normal, alarm;
        std::vector<std::array<uint32_t, 3>> requests;
        std::vector<std::pair<std::string, std::string>> rows;  // old, new
    };
    const Case cases[] = {
        {"normal 0:30:00 to 1:00:00", {1, 0, 0}, {0, 2, 0},
         {{cmd::kSetNormalInterval, 5, 3600}},
         {{"正常数据保存间隔=0:30:00", "正常数据保存间隔=1:00:00"}}},
        {"alarm only", {0, 30, 0}, {0, 0, 45},
         {{cmd::kSetAlarmInterval, 5, 45}},
         {{"报警数据保存间隔=0:02:00", "报警数据保存间隔=0:00:45"}}},
        {"both", {24, 59, 59}, {1, 1, 1},
         {{cmd::kSetNormalInterval, 5, 89999}, {cmd::kSetAlarmInterval, 5, 3661}},
         {{"正常数据保存间隔=0:30:00", "正常数据保存间隔=24:59:59"},
          {"报警数据保存间隔=0:02:00", "报警数据保存间隔=1:01:01"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.link().ClearSendQueues();
        const std::size_t rowsBefore = deviceRows().size();
        DeviceSettingsValues v = unchanged();
        v.normal = c.normal;
        v.alarm = c.alarm;
        EXPECT_TRUE(apply(v));
        EXPECT_EQ(queued(), c.requests);
        const auto rows = deviceRows();
        ASSERT_EQ(rows.size(), rowsBefore + c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const AuditEntry& e = rows[rowsBefore + i].entry;
            EXPECT_EQ(e.oldValue, c.rows[i].first);
            EXPECT_EQ(e.newValue, c.rows[i].second);
            EXPECT_EQ(e.pointId, 5);
            EXPECT_EQ(e.userLevel, 1);
        }
        // The settings follow the node's report, not the dialog; the file is not touched.
        EXPECT_EQ(IntervalFromSettings(app.settings().NormalInterval), (IntervalValue{0, 30, 0}));
        EXPECT_EQ(IntervalFromSettings(app.settings().AlarmInterval), (IntervalValue{0, 2, 0}));
        EXPECT_FALSE(std::filesystem::exists(dir / "sys.ini"));
        EXPECT_EQ(restarts, 0);
    }
}

TEST_F(DeviceSettingsApply, NewPortIsStoredThenTheProgramRestarts) {
    const std::string before = test::gbk("; 现场\r\n[基本参数]\r\n监测名称=一号库\r\n数据通信端口=COM1\r\n");
    dir.write("sys.ini", before);
    app.LoadSettings();
    DeviceSettingsValues v = unchanged();
    v.port = "COM3";
    EXPECT_TRUE(apply(v));

    const std::string want = test::gbk("; 现场\r\n[基本参数]\r\n监测名称=一号库\r\n数据通信端口=COM3\r\n");
    EXPECT_EQ(dir.read("sys.ini"), want);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(portInFileAtRestart, want);
    EXPECT_EQ(app.settings().CommPort, "COM3");
    EXPECT_TRUE(queued().empty());
    const auto rows = deviceRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry.oldValue, "数据通信端口=COM1");
    EXPECT_EQ(rows[0].entry.newValue, "数据通信端口=COM3");
}

TEST_F(DeviceSettingsApply, DevicePathPortIsStoredInANewFile) {
    DeviceSettingsValues v = unchanged();
    v.port = "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0";
    EXPECT_TRUE(apply(v));
    EXPECT_EQ(dir.read("sys.ini"),
              test::gbk("[基本参数]\r\n数据通信端口=/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0\r\n"));
    EXPECT_EQ(restarts, 1);
}

TEST_F(DeviceSettingsApply, UnusablePortIsRefusedBeforeAnythingIsSent) {
    DeviceSettingsValues v = unchanged();
    v.normal = {1, 0, 0};
    v.port = "ttyUSB0";
    EXPECT_FALSE(apply(v));
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, kPortNameInvalidText);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(app.settings().CommPort, "COM1");
    EXPECT_TRUE(deviceRows().empty());
}

TEST_F(DeviceSettingsApply, PortThatCannotBeSavedKeepsTheOldOneAndDoesNotRestart) {
    std::filesystem::create_directory(dir / "sys.ini");  // a folder where the file should be
    DeviceSettingsValues v = unchanged();
    v.port = "COM2";
    EXPECT_FALSE(apply(v)) << "nothing was sent: the dialog stays open for another port";
    EXPECT_EQ(ops.messages().at(0).text, kPortNotSavedText);
    EXPECT_EQ(app.settings().CommPort, "COM1");
    EXPECT_EQ(restarts, 0);

    // With an interval sent as well, the dialog closes: a second OK would send it again.
    v.normal = {2, 0, 0};
    EXPECT_TRUE(apply(v));
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_EQ(restarts, 0);
}

TEST_F(DeviceSettingsApply, IntervalsThatCannotBeRecordedAreNotSent) {
    ASSERT_TRUE(test::execOn("./THDataBase.mdb",
                             "CREATE TRIGGER NoAudit BEFORE INSERT ON Audit_Log BEGIN "
                             "SELECT RAISE(ABORT, 'refused'); END"));
    DeviceSettingsValues v = unchanged();
    v.normal = {1, 0, 0};
    v.alarm = {0, 5, 0};
    v.port = "COM4";
    EXPECT_FALSE(apply(v));
    EXPECT_EQ(ops.messages().at(0).text, kIntervalNotRecordedText);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "sys.ini"));
}

}  // namespace
