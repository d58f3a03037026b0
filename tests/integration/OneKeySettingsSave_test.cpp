// OK of the one-key dialog on real files: only changed switches reach sys.ini (bytes
// checked), each with its audit row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "common/SysSettings.h"
#include "db/DbSession.h"
#include "settings/OneKeySettings.h"
#include "support/GbkBytes.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

class OneKeySettingsSave : public ::testing::Test {
protected:
    void SetUp() override { test::makeInstalledDatabase(); }

    std::vector<AuditEntry> oneKeyRows() {
        DbSession s;
        std::vector<AuditEntry> out;
        for (const AuditRow& r : ReadAuditRows(s.db(), "", "9999-12-31 23:59:59"))
            if (r.entry.action == audit::kOneKeySettings)
                out.push_back(r.entry);
        return out;
    }

    test::TempDir dir{true};
};

TEST_F(OneKeySettingsSave, UnchangedSwitchesWriteNothing) {
    SysSettings s;
    s.ClearAfterSync = 0;
    EXPECT_TRUE(SaveOneKeySwitches(s, OneKeySwitchesFromSettings(s), 2).empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "sys.ini"));
    EXPECT_TRUE(oneKeyRows().empty());
}

TEST_F(OneKeySettingsSave, EachChangedSwitchIsWrittenInCheckBoxOrderAndRecorded) {
    struct Case {
        const char* what;
        OneKeySwitches chosen;
        const char* file;  // UTF-8 of the GBK bytes expected
        std::vector<std::string> rows;  // new values recorded, in order
    };
    const Case cases[] = {
        {"history unticked", {0, 1, 1, 1}, "[一键同步设置]\r\n自动同步历史数据=0\r\n",
         {"自动同步历史数据=0"}},
        {"clearing unticked", {1, 1, 1, 0}, "[一键同步设置]\r\n同步完自动清空数据=0\r\n",
         {"同步完自动清空数据=0"}},
        {"all four", {0, 0, 0, 0},
         "[一键同步设置]\r\n自动同步历史数据=0\r\n自动同步节点时间=0\r\n自动同步服务器时间=0\r\n"
         "同步完自动清空数据=0\r\n",
         {"自动同步历史数据=0", "自动同步节点时间=0", "自动同步服务器时间=0", "同步完自动清空数据=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "sys.ini");
        const std::size_t before = oneKeyRows().size();
        SysSettings s;
        const auto written = SaveOneKeySwitches(s, c.chosen, 1);
        EXPECT_EQ(written.size(), c.rows.size());
        EXPECT_EQ(OneKeySwitchesFromSettings(s), c.chosen);
        EXPECT_EQ(dir.read("sys.ini"), test::gbk(c.file));
        const auto rows = oneKeyRows();
        ASSERT_EQ(rows.size(), before + c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(rows[before + i].newValue, c.rows[i]);
            EXPECT_EQ(rows[before + i].oldValue, c.rows[i].substr(0, c.rows[i].size() - 1) + "1");
            EXPECT_EQ(rows[before + i].userLevel, 1);
        }
    }
}

TEST_F(OneKeySettingsSave, AnExistingFileKeepsEveryOtherByte) {
    const std::string before = test::gbk(
        "[基本参数]\r\n数据通信端口=COM2\r\n; 同步\r\n[一键同步设置]\r\n自动同步历史数据=1\r\n"
        "同步完自动清空数据=0\r\n");
    dir.write("sys.ini", before);
    SysSettings s;
    LoadSysSettings(s);
    OneKeySwitches chosen = OneKeySwitchesFromSettings(s);
    ASSERT_EQ(chosen.clearAfterSync, 0);
    chosen.autoSyncHistory = 0;
    chosen.clearAfterSync = 1;
    SaveOneKeySwitches(s, chosen, 2);
    EXPECT_EQ(dir.read("sys.ini"),
              test::gbk("[基本参数]\r\n数据通信端口=COM2\r\n; 同步\r\n[一键同步设置]\r\n"
                        "自动同步历史数据=0\r\n同步完自动清空数据=1\r\n"));
    const auto rows = oneKeyRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].oldValue, "同步完自动清空数据=0");
    EXPECT_EQ(rows[1].newValue, "同步完自动清空数据=1");
}

}  // namespace
