// OK of the point settings dialog on a real database file: what is stored, what is
// queued for the node, and that DbLock is free whenever a message is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "link/Recorder.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "link/NodeFrame.h"
#include "settings/PointSettings.h"
#include "support/DbLockProbe.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};

// Also notes, for every repaint, whether another thread could have taken DbLock.
class ProbingNotifier : public test::ProbingNotifier {
public:
    void pointChanged(int pointIndex) override {
        lockFreeAtRepaint.push_back(test::dbLockFreeForOthers());
        RecordingNotifier::pointChanged(pointIndex);
    }
    std::vector<bool> lockFreeAtRepaint;
};

struct Tenths {
    int cmd;
    int node;
    int a;
    int b;
};

class PointSettingsApply : public ::testing::Test {
protected:
    static constexpr int kIndex = 2;  // point ID 3

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(MainDbPath(), kPasswords, error)) << error;
        // Every update of a point row leaves a trace, so "no statement" can be checked.
        exec("CREATE TABLE UpdateLog (ID INTEGER)");
        exec("CREATE TRIGGER LogUpdate AFTER UPDATE ON Monitor_ID BEGIN "
             "INSERT INTO UpdateLog VALUES (old.ID); END");
        ASSERT_TRUE(app.LoadPoints());
        app.UserLevel() = 2;
        ASSERT_TRUE(app.link().queuedRequests().empty());
    }

    void exec(const std::string& sql) {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql).isNull()) << sql;
    }

    std::string column(int id, const std::string& name) {
        DbSession s;
        if (!s.ok())
            return "<no database>";
        Recordset rs = s.db().Execute("SELECT * FROM Monitor_ID WHERE ID = ?", {std::int64_t{id}});
        return rs.isNull() || rs.isEOF() ? "<no row>" : rs.get(name);
    }

    int updates() {
        DbSession s;
        Recordset rs = s.db().Execute("SELECT COUNT(*) AS n FROM UpdateLog");
        return rs.getInt("n");
    }

    MonitorPoint& point() { return app.points()[kIndex]; }
    PointSettingsValues asShown() {
        return ParsePointSettings(FormatPointSettings(PointSettingsFromRecord(point()))).values;
    }

    std::vector<Tenths> queued() {
        std::vector<Tenths> out;
        for (const Instruct& ins : app.link().queuedRequests()) {
            const std::span<const uint8_t> f(ins.frame.data(), ins.len);
            EXPECT_TRUE(isValidFrame(f));
            EXPECT_EQ(f[1], ins.nodeId);
            out.push_back({ins.cmd, ins.nodeId, static_cast<int16_t>(be16(f, 6)),
                           ins.len >= 12 ? static_cast<int16_t>(be16(f, 8)) : -1});
        }
        return out;
    }

    void expectAllMessagesWithLockFree() {
        EXPECT_EQ(notifier.lockFreeAtMessage.size(), notifier.messages().size());
        for (bool free : notifier.lockFreeAtMessage) EXPECT_TRUE(free);
    }

    test::TempDir dir{true};
    ProbingNotifier notifier;
    Recorder app{notifier};
};

TEST_F(PointSettingsApply, ConfirmingUntouchedRunsNoStatementAndQueuesNothing) {
    // Values a node reported, not ones the database started with.
    point().TempWarnUp = 25.3f;
    point().TempWarnLow = -40.1f;
    point().RHWarnUp = 99.9f;
    point().RHWarnLow = 0.1f;
    point().TempDValue = -1.7f;
    point().RHDValue = 2.3f;
    EXPECT_TRUE(ApplyPointSettings(app, kIndex, asShown()));
    EXPECT_EQ(updates(), 0);
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(notifier.messages().empty());
    EXPECT_EQ(notifier.changes(kIndex), 0);
}

TEST_F(PointSettingsApply, NameIsStoredExactlyAndRepaintedWithoutNodeCommand) {
    std::string chinese;
    for (int i = 0; i < 40; ++i) chinese += "冷";
    const std::string names[] = {"O'Brien's \"冷库\" A", chinese, "a'; DROP TABLE Monitor_ID;--",
                                 "%s%d\\n"};
    int repaints = 0;
    for (const std::string& name : names) {
        PointSettingsValues v = asShown();
        v.name = name;
        ASSERT_TRUE(ApplyPointSettings(app, kIndex, v)) << name;
        EXPECT_EQ(column(3, "ID_Name"), name);
        EXPECT_EQ(point().Name, name);
        EXPECT_EQ(notifier.changes(kIndex), ++repaints);
    }
    EXPECT_EQ(column(4, "ID_Name"), "监测点4");
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(notifier.messages().empty());
    // The repaint comes inside the one database sequence.
    for (bool free : notifier.lockFreeAtRepaint) EXPECT_FALSE(free);
}

TEST_F(PointSettingsApply, NameAndIdTogetherChangeNothingAndLeaveTheDatabaseFree) {
    PointSettingsValues v = asShown();
    v.name = "新名称";
    v.id = 9;
    v.tempUp = 30.0f;
    EXPECT_FALSE(ApplyPointSettings(app, kIndex, v));

    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "请先修改监测点ID再修改监测点名称");
    expectAllMessagesWithLockFree();
    EXPECT_EQ(point().Name, "监测点3");
    EXPECT_EQ(column(3, "ID_Name"), "监测点3");
    EXPECT_EQ(updates(), 0);
    EXPECT_TRUE(queued().empty());

    // A database action on another thread goes through at once.
    auto other = std::async(std::launch::async, [] { return DbSession().ok(); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_TRUE(other.get());
}

TEST_F(PointSettingsApply, OnlyHumidityLowerSendsBothHumidityLimits) {
    point().RHWarnUp = 85.5f;
    PointSettingsValues v = asShown();
    v.rhLow = 12.5f;
    EXPECT_TRUE(ApplyPointSettings(app, kIndex, v));
    const auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kSetRHLimits);
    EXPECT_EQ(q[0].node, 3);
    EXPECT_EQ(q[0].a, 855);
    EXPECT_EQ(q[0].b, 125);
    // The node's read-back stores limits, not the dialog.
    EXPECT_EQ(updates(), 0);
    EXPECT_EQ(point().RHWarnLow, 0.0f);
}

TEST_F(PointSettingsApply, CommandsGoInStepOrderToTheIdTheRecordHolds) {
    PointSettingsValues v = asShown();
    v.id = 7;
    v.tempUp = 30.0f;
    v.tempLow = 10.0f;
    v.rhUp = 90.0f;
    v.tempOffset = 0.5f;
    EXPECT_TRUE(ApplyPointSettings(app, kIndex, v));
    const auto q = queued();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].cmd, cmd::kSetNodeId);
    EXPECT_EQ(q[0].a, 7);  // bytes 6–7: 0x00, new ID
    EXPECT_EQ(q[1].cmd, cmd::kSetTempLimits);
    EXPECT_EQ(q[1].a, 300);
    EXPECT_EQ(q[1].b, 100);
    EXPECT_EQ(q[2].cmd, cmd::kSetRHLimits);
    EXPECT_EQ(q[2].a, 900);
    EXPECT_EQ(q[2].b, 0);
    EXPECT_EQ(q[3].cmd, cmd::kSetDValues);
    EXPECT_EQ(q[3].a, 5);
    EXPECT_EQ(q[3].b, 0);
    for (const Tenths& t : q) EXPECT_EQ(t.node, 3);
    EXPECT_EQ(point().Id, 3);  // the identification after the node's confirmation moves it
    EXPECT_EQ(updates(), 0);
}

// The hidden offset edits keep the values the dialog opened with; when a read-back
// changed the record meanwhile, only level 2, which sees them, may send offsets.
TEST_F(PointSettingsApply, OffsetsAreSentOnlyAtLevelTwo) {
    for (int level : {1, 2}) {
        app.link().ClearSendQueues();
        app.UserLevel() = level;
        point().TempDValue = 0.0f;
        const PointSettingsValues v = asShown();
        point().TempDValue = 1.5f;  // 0x94 read-back while the dialog is open
        EXPECT_TRUE(ApplyPointSettings(app, kIndex, v));
        const auto q = queued();
        if (level == 2) {
            ASSERT_EQ(q.size(), 1u);
            EXPECT_EQ(q[0].cmd, cmd::kSetDValues);
            EXPECT_EQ(q[0].a, 0);
        } else {
            EXPECT_TRUE(q.empty());
        }
    }
}

TEST_F(PointSettingsApply, AlarmSwitchIsStoredAndKeptInTheRecord) {
    ASSERT_EQ(point().WarnSwitch, 1);
    PointSettingsValues v = asShown();
    v.warnSwitch = 0;
    EXPECT_TRUE(ApplyPointSettings(app, kIndex, v));
    EXPECT_EQ(column(3, "WarnSwitch"), "0");
    EXPECT_EQ(point().WarnSwitch, 0);
    EXPECT_EQ(updates(), 1);
    EXPECT_TRUE(queued().empty());
}

TEST_F(PointSettingsApply, NoDatabaseStopsBeforeAnything) {
    ASSERT_TRUE(std::filesystem::remove(MainDbPath()));
    PointSettingsValues v = asShown();
    v.tempUp = 30.0f;
    v.warnSwitch = 0;
    EXPECT_FALSE(ApplyPointSettings(app, kIndex, v));
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "ID设置连接数据库错误!");
    expectAllMessagesWithLockFree();
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(point().WarnSwitch, 1);
}

TEST_F(PointSettingsApply, FailedNameUpdateStopsBeforeTheNodeCommands) {
    exec("CREATE TRIGGER NoName BEFORE UPDATE OF ID_Name ON Monitor_ID BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END");
    PointSettingsValues v = asShown();
    v.name = "库房";
    v.tempUp = 30.0f;
    EXPECT_FALSE(ApplyPointSettings(app, kIndex, v));
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "ID设置写入数据库错误");
    expectAllMessagesWithLockFree();
    EXPECT_EQ(point().Name, "监测点3");
    EXPECT_EQ(notifier.changes(kIndex), 0);
    EXPECT_TRUE(queued().empty());
}

// What was done before the failing step stays done.
TEST_F(PointSettingsApply, FailedSwitchUpdateKeepsTheNameAndTheQueuedCommands) {
    exec("CREATE TRIGGER NoSwitch BEFORE UPDATE OF WarnSwitch ON Monitor_ID BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END");
    PointSettingsValues v = asShown();
    v.name = "库房";
    v.tempLow = -20.0f;
    v.warnSwitch = 0;
    EXPECT_FALSE(ApplyPointSettings(app, kIndex, v));
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "ID设置写入数据库错误");
    expectAllMessagesWithLockFree();
    EXPECT_EQ(column(3, "ID_Name"), "库房");
    EXPECT_EQ(point().Name, "库房");
    EXPECT_EQ(column(3, "WarnSwitch"), "1");
    EXPECT_EQ(point().WarnSwitch, 1);
    const auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kSetTempLimits);
    EXPECT_EQ(q[0].b, -200);

    // Confirming again, the name is no change any more, the switch still is.
    EXPECT_FALSE(ApplyPointSettings(app, kIndex, v));
    EXPECT_EQ(notifier.messages().size(), 2u);
}

}  // namespace
