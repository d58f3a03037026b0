// Where the program writes audit rows outside the record pages: point settings, log-ins,
// password changes, and the start and stop of the headless program.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "common/IniFile.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "settings/Md5.h"
#include "settings/PointSettings.h"
#include "settings/UserAccounts.h"
#include "support/ChildProcess.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

// test::makeInstalledDatabase's passwords.
const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};

std::vector<AuditRow> auditRows() {
    DbSession s;
    EXPECT_TRUE(s.ok());
    return ReadAuditRows(s.db(), "", "9999-12-31 23:59:59");
}

bool chainHolds() {
    DbSession s;
    return s.ok() && !FirstBrokenAuditRow(s.db());
}

// Every audit row refused from now on, as a full or damaged table would.
void refuseAuditRows() {
    DbSession s;
    ASSERT_TRUE(s.ok());
    ASSERT_FALSE(s.db()
                     .Execute("CREATE TRIGGER NoAudit BEFORE INSERT ON Audit_Log BEGIN "
                              "SELECT RAISE(ABORT, 'refused'); END")
                     .isNull());
}

class AuditHooks : public ::testing::Test {
protected:
    static constexpr int kIndex = 2;  // point ID 3

    void SetUp() override {
        test::makeInstalledDatabase();
        ASSERT_TRUE(app.LoadPoints());
        app.UserLevel() = 2;
    }
    void TearDown() override { CloseIdleDbHandles(); }

    MonitorPoint& point() { return app.points()[kIndex]; }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
};

TEST_F(AuditHooks, EachPointSettingChangedIsRecordedOldToNew) {
    struct Case {
        const char* what;
        std::function<void(PointSettingsValues&)> change;
        const char* action;
        std::string oldValue;
        std::string newValue;
    };
    const std::vector<Case> cases = {
        {"name", [](auto& v) { v.name = "冷库'A\""; }, audit::kPointName, "监测点3", "冷库'A\""},
        {"ID", [](auto& v) { v.id = 9; }, audit::kPointId, "3", "9"},
        {"temperature limits", [](auto& v) { v.tempUp = 35.5f; }, audit::kTempLimits, "100.0/0.0",
         "35.5/0.0"},
        {"humidity limits", [](auto& v) { v.rhLow = 12.5f; }, audit::kRHLimits, "100.0/0.0",
         "100.0/12.5"},
        {"offsets", [](auto& v) { v.rhOffset = -1.5f; }, audit::kOffsets, "0.0/0.0", "0.0/-1.5"},
        {"alarm switch", [](auto& v) { v.warnSwitch = 0; }, audit::kAlarmSwitch, "开", "关"},
    };
    std::size_t expectedRows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointSettingsValues v = PointSettingsFromRecord(point());
        c.change(v);
        ASSERT_TRUE(ApplyPointSettings(app, kIndex, v));
        const auto rows = auditRows();
        ASSERT_EQ(rows.size(), ++expectedRows);
        const AuditRow& r = rows.back();
        EXPECT_EQ(r.entry.action, c.action);
        EXPECT_EQ(r.entry.pointId, 3);
        EXPECT_EQ(r.entry.oldValue, c.oldValue);
        EXPECT_EQ(r.entry.newValue, c.newValue);
        EXPECT_EQ(r.entry.rowCount, 1);
        EXPECT_EQ(r.account, "高级管理员");
    }
    EXPECT_TRUE(chainHolds());
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(AuditHooks, UntouchedSettingsWriteNoRow) {
    ASSERT_TRUE(ApplyPointSettings(app, kIndex, PointSettingsFromRecord(point())));
    EXPECT_TRUE(auditRows().empty());
}

TEST_F(AuditHooks, SettingWhoseRowCannotBeWrittenIsNeitherStoredNorSent) {
    refuseAuditRows();
    struct Case {
        const char* what;
        std::function<void(PointSettingsValues&)> change;
    };
    const std::vector<Case> cases = {
        {"name", [](auto& v) { v.name = "冷库B"; }},
        {"alarm switch", [](auto& v) { v.warnSwitch = 0; }},
        {"temperature limits", [](auto& v) { v.tempUp = 30.0f; }},
        {"ID", [](auto& v) { v.id = 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointSettingsValues v = PointSettingsFromRecord(point());
        c.change(v);
        EXPECT_FALSE(ApplyPointSettings(app, kIndex, v));
        ASSERT_FALSE(notifier.messages().empty());
        EXPECT_EQ(notifier.messages().back().text, kPointDbWriteErrorText);
    }
    EXPECT_EQ(test::readPointColumn(MainDbPath(), 3, "ID_Name"), "监测点3");
    EXPECT_EQ(test::readPointColumn(MainDbPath(), 3, "WarnSwitch"), "1");
    EXPECT_EQ(point().Name, "监测点3");
    EXPECT_EQ(point().WarnSwitch, 1);
    EXPECT_TRUE(app.link().queuedRequests().empty());
}

// No column of any row may carry a password or its digest.
void expectNoSecretIn(const std::vector<AuditRow>& rows, const std::vector<std::string>& secrets) {
    for (const AuditRow& r : rows) {
        const std::string all = r.time + r.account + r.entry.action + r.entry.saveTime +
                                r.entry.oldValue + r.entry.newValue;
        for (const std::string& secret : secrets) {
            EXPECT_EQ(all.find(secret), std::string::npos) << secret;
            EXPECT_EQ(all.find(Md5Hex(secret)), std::string::npos) << secret;
        }
    }
}

TEST_F(AuditHooks, LogInsAndFailedLogInsAreRecordedWithoutThePassword) {
    Relaxed<int32_t> level{0};
    EXPECT_FALSE(SwitchUser("高级管理员", "wrong-guess", level, notifier));
    EXPECT_EQ(SwitchUser("管理员", "admin1", level, notifier), 1);
    // Refusals before any password is checked are no attempt.
    EXPECT_FALSE(SwitchUser("管理员", "", level, notifier));
    EXPECT_FALSE(SwitchUser("root", "x", level, notifier));

    const auto rows = auditRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].entry.action, audit::kLoginFailed);
    EXPECT_EQ(rows[0].account, "高级管理员");
    EXPECT_EQ(rows[0].entry.oldValue, "普通用户");
    EXPECT_EQ(rows[0].entry.newValue, "高级管理员");
    EXPECT_EQ(rows[1].entry.action, audit::kUserSwitch);
    EXPECT_EQ(rows[1].account, "管理员");
    EXPECT_EQ(rows[1].entry.oldValue, "普通用户");
    EXPECT_EQ(rows[1].entry.newValue, "管理员");
    expectNoSecretIn(rows, {"wrong-guess", "admin1"});
    EXPECT_TRUE(chainHolds());
}

TEST_F(AuditHooks, LogInGoesOnWhenItsRowCannotBeWritten) {
    refuseAuditRows();
    Relaxed<int32_t> level{0};
    EXPECT_EQ(SwitchUser("高级管理员", "senior2", level, notifier), 2);
    EXPECT_EQ(level, 2);
}

TEST_F(AuditHooks, PasswordChangesAndWrongOldPasswordsAreRecordedWithoutThePassword) {
    EXPECT_FALSE(ChangePassword(1, "not-it", "n3w", "n3w", notifier));
    EXPECT_TRUE(ChangePassword(1, "admin1", "n3w-Secret", "n3w-Secret", notifier));
    // Refused before the old password is known to be right: nothing to record.
    EXPECT_FALSE(ChangePassword(1, "n3w-Secret", "a", "b", notifier));

    const auto rows = auditRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].entry.action, audit::kLoginFailed);
    EXPECT_EQ(rows[0].account, "管理员");
    EXPECT_EQ(rows[1].entry.action, audit::kPasswordChange);
    EXPECT_EQ(rows[1].account, "管理员");
    EXPECT_EQ(rows[1].entry.newValue, "管理员");
    expectNoSecretIn(rows, {"not-it", "admin1", "n3w-Secret"});
}

TEST_F(AuditHooks, PasswordChangeWhoseRowCannotBeWrittenKeepsTheOldPassword) {
    refuseAuditRows();
    EXPECT_FALSE(ChangePassword(2, "senior2", "other", "other", notifier));
    ASSERT_FALSE(notifier.messages().empty());
    EXPECT_EQ(notifier.messages().back().text, kPasswordUpdateFailedText);
    Relaxed<int32_t> level{0};
    EXPECT_EQ(SwitchUser("高级管理员", "senior2", level, notifier), 2);
}

// The shipped program without windows: its start and, on either end signal, its stop.
TEST(AuditHeadless, StartAndStopAreRecordedOnEitherEndSignal) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        test::TempDir dir(true);
        test::makeInstalledDatabase();
        ASSERT_TRUE(
            IniFile::WriteString("./sys.ini", "基本参数", "数据通信端口", "/nonexistent/tty"));
        {
            test::ChildProcess app(VTH_RECORDER_BIN, {"--headless"});
            // Reported after the database files were prepared.
            ASSERT_TRUE(app.waitForLine("打开通信COM失败!")) << app.output();
            app.signal(sig);
            EXPECT_EQ(app.wait(3s), 0) << app.output();
        }
        const auto rows = auditRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].entry.action, audit::kProgramStart);
        EXPECT_EQ(rows[1].entry.action, audit::kProgramStop);
        EXPECT_EQ(rows[1].account, "普通用户");
        EXPECT_TRUE(chainHolds());
        CloseIdleDbHandles();
    }
}

TEST(AuditHeadless, BrokenChainIsReportedAtStart) {
    test::TempDir dir(true);
    test::makeInstalledDatabase();
    ASSERT_TRUE(IniFile::WriteString("./sys.ini", "基本参数", "数据通信端口", "/nonexistent/tty"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(AppendAudit(AuditEntry{}, std::time(nullptr)));
    CloseIdleDbHandles();
    ASSERT_TRUE(test::execOn(MainDbPath(), "DELETE FROM Audit_Log WHERE Seq = 2"));
    test::ChildProcess app(VTH_RECORDER_BIN, {"--headless"});
    ASSERT_TRUE(app.waitForLine("审计记录被篡改")) << app.output();
    ASSERT_TRUE(app.waitForLine("第3条")) << app.output();
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(3s), 0) << app.output();
}

}  // namespace
