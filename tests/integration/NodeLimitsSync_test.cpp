// "同步到设备" of the alarm settings on a real database: what is queued for the node, the
// audit rows that record the request, and what keeps anything from being sent.
#include "settings/NodeLimitsSync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSession.h"
#include "link/NodeFrame.h"
#include "link/Recorder.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

struct Sent {
    int cmd;
    int node;
    int upper;
    int lower;
    bool operator==(const Sent&) const = default;
};

class NodeLimitsSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        ASSERT_TRUE(app.LoadPoints());
        app.UserLevel() = 2;
    }
    void TearDown() override { CloseIdleDbHandles(); }

    std::vector<Sent> sent() {
        std::vector<Sent> out;
        for (const Instruct& i : app.link().queuedRequests()) {
            const std::span<const uint8_t> f(i.frame.data(), i.len);
            out.push_back({i.cmd, i.nodeId, static_cast<int16_t>(be16(f, 6)),
                           static_cast<int16_t>(be16(f, 8))});
        }
        return out;
    }

    std::vector<AuditRow> limitRows() {
        DbSession s;
        std::vector<AuditRow> out;
        for (AuditRow& r : ReadAuditRows(s.db(), "", "9999-12-31 23:59:59"))
            if (r.entry.action == audit::kTempLimits || r.entry.action == audit::kRHLimits)
                out.push_back(std::move(r));
        return out;
    }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
};

TEST_F(NodeLimitsSyncTest, BothPairsAreQueuedAfterTheirAuditRows) {
    MonitorPoint& p = app.points()[2];
    p.TempWarnUp = 40.0f;
    p.TempWarnLow = -5.5f;
    ASSERT_TRUE(SyncLimitsToNode(app, {"3", "三号", "30.0", "10.0", "80.5", "20.0"}));
    EXPECT_EQ(sent(), (std::vector<Sent>{{cmd::kSetTempLimits, 3, 300, 100},
                                         {cmd::kSetRHLimits, 3, 805, 200}}));
    const auto rows = limitRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].entry.action, "修改温度上下限");
    EXPECT_EQ(rows[0].entry.pointId, 3);
    EXPECT_EQ(rows[0].entry.userLevel, 2);
    EXPECT_EQ(rows[0].entry.oldValue, "40.0/-5.5");
    EXPECT_EQ(rows[0].entry.newValue, "30.0/10.0");
    EXPECT_EQ(rows[1].entry.action, "修改湿度上下限");
    EXPECT_EQ(rows[1].entry.oldValue, "100.0/0.0");
    EXPECT_EQ(rows[1].entry.newValue, "80.5/20.0");
    // The node's read-back, not the request, changes the record.
    EXPECT_EQ(p.TempWarnUp, 40.0f);
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(NodeLimitsSyncTest, ARefusedRowSendsAndRecordsNothing) {
    const struct {
        AlarmListRow row;
        const char* message;
    } cases[] = {
        {{"3", "x", "20.0", "30.0", "80.0", "20.0"},
         "请输入正确的温湿度上下限值！\n下限值必须小于上限值！"},
        {{"3", "x", "30.0", "10.0", "80.0", "80.0"},
         "请输入正确的温湿度上下限值！\n下限值必须小于上限值！"},
        {{"3", "x", "30.0", "10.0", "3300", "20.0"}, "湿度上限超出范围(-3276.8～3276.7)！"},
        {{"0", "x", "30.0", "10.0", "80.0", "20.0"}, "请输入一个介于 1 和 255 之间的整数。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(SyncLimitsToNode(app, c.row));
        ASSERT_FALSE(notifier.messages().empty());
        EXPECT_EQ(notifier.messages().back().text, c.message);
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(limitRows().empty());
}

TEST_F(NodeLimitsSyncTest, ARequestThatCannotBeRecordedIsNotSent) {
    CloseIdleDbHandles();
    std::filesystem::remove(dir / "THDataBase.mdb");
    EXPECT_FALSE(SyncLimitsToNode(app, {"3", "x", "30.0", "10.0", "80.0", "20.0"}));
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "无法写入审计记录，报警值未同步到设备！");
    EXPECT_TRUE(sent().empty());
}

}  // namespace
