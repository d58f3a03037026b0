// The one-key dialog driven like an operator: its layout by level, the manual history start
// and node clock through the link's queues, the switches saved only when changed, and the
// confirmed, audited shift of out-of-limit values.
#include "settings/CVorn_TH_OneKeyFun_Dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "UiTestSupport.h"
#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "link/NodeFrame.h"
#include "link/Recorder.h"
#include "settings/ValueShift.h"
#include "support/GbkBytes.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

class OneKeyDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        app.UserLevel() = 2;
    }

    void open() {
        dlg = std::make_unique<CVorn_TH_OneKeyFun_Dlg>(app);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    template <typename W>
    W* find(const char* name) {
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }

    void insert(int id, const char* time, double t, double h) {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql::kInsertTHData, {std::int64_t{id}, std::string(time), t, h}).isNull());
    }
    int shiftRows() {
        DbSession s;
        int n = 0;
        for (const AuditRow& r : ReadAuditRows(s.db(), "", "9999-12-31 23:59:59"))
            n += r.entry.action == audit::kValueShift;
        return n;
    }

    test::TempDir dir{true};
    test::RecordingNotifier ops;
    Recorder app{ops};
    std::unique_ptr<CVorn_TH_OneKeyFun_Dlg> dlg;
};

TEST_F(OneKeyDialog, BelowLevelTwoOnlyTheLeftGroupAndTheButtonsAreShown) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        app.UserLevel() = level;
        open();
        EXPECT_EQ(dlg->windowTitle().toStdString(), "一键功能");
        EXPECT_EQ(dlg->size(), QSize(282, 215));
        EXPECT_EQ(find<QPushButton>("btnOK")->geometry(), QRect(55, 151, 65, 25));
        EXPECT_EQ(find<QPushButton>("btnCancel")->geometry(), QRect(155, 151, 65, 25));
        for (const char* shown : {"groupSync", "check1024", "check1025", "btn1127", "btn1128", "btnOK",
                                  "btnCancel"}) {
            QWidget* w = find<QWidget>(shown);
            EXPECT_TRUE(w->isVisible()) << shown;
            EXPECT_TRUE(dlg->rect().contains(w->geometry())) << shown;
        }
        for (const char* hidden : {"groupShift", "edit1007", "edit1008", "btn1023", "check1027",
                                   "check1026", "btn1129"})
            EXPECT_FALSE(find<QWidget>(hidden)->isVisible()) << hidden;
    }
}

TEST_F(OneKeyDialog, LevelTwoSeesTheShiftGroupAndTheClearingSwitch) {
    open();
    EXPECT_EQ(dlg->size(), QSize(464, 200));
    for (const char* shown : {"groupSync", "groupShift", "edit1007", "edit1008", "btn1023",
                              "check1027", "btnOK", "btnCancel"}) {
        QWidget* w = find<QWidget>(shown);
        EXPECT_TRUE(w->isVisible()) << shown;
        EXPECT_TRUE(dlg->rect().contains(w->geometry())) << shown;
    }
    EXPECT_FALSE(find<QWidget>("check1026")->isVisible());
    EXPECT_FALSE(find<QWidget>("btn1129")->isVisible());
    EXPECT_EQ(find<QLineEdit>("edit1007")->text(), "0");
    EXPECT_EQ(find<QLineEdit>("edit1008")->text(), "0");
    EXPECT_EQ(find<QGroupBox>("groupShift")->title().toStdString(), "一键替换超值");
}

TEST_F(OneKeyDialog, SwitchesShowTheSettingsAndOnlyChangedOnesAreSaved) {
    app.settings().ClearAfterSync = 0;
    open();
    EXPECT_TRUE(find<QCheckBox>("check1024")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("check1025")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("check1026")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("check1027")->isChecked());

    QTest::mouseClick(find<QCheckBox>("check1024"), Qt::LeftButton);
    click("btnOK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(app.settings().AutoSyncHistory, 0);
    EXPECT_EQ(dir.read("sys.ini"), test::gbk("[一键同步设置]\r\n自动同步历史数据=0\r\n"));
}

TEST_F(OneKeyDialog, CancelLeavesTheFileAndTheSettings) {
    open();
    QTest::mouseClick(find<QCheckBox>("check1024"), Qt::LeftButton);
    QTest::mouseClick(find<QCheckBox>("check1025"), Qt::LeftButton);
    click("btnCancel");
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(app.settings().AutoSyncHistory, 1);
    EXPECT_EQ(app.settings().AutoSyncNodeTime, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "sys.ini"));
}

TEST_F(OneKeyDialog, SecondQuickPressOfTheHistoryStartAnswersBusy) {
    app.points().CurPointIndex = 5;
    app.replies().history().recordCount = 10;
    app.replies().history().syncedCount = 3;
    open();
    click("btn1127");
    click("btn1127");
    app.replies().flushStorage();
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, "正在同步数据！");
    const auto q = app.link().queuedRequests();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kReadRecord);
    EXPECT_EQ(q[0].nodeId, 6);
    EXPECT_EQ(be32(std::span<const uint8_t>(q[0].frame.data(), q[0].len), 6), 4u);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(OneKeyDialog, HistoryStartWithEverythingCollectedSaysSo) {
    open();
    click("btn1127");
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, "所有数据已经同步完成！");
    EXPECT_TRUE(app.link().queuedRequests().empty());
}

TEST_F(OneKeyDialog, NodeClockIsQueuedForTheServedNodeWithoutAMessage) {
    app.points().CurPointIndex = 6;
    open();
    click("btn1128");
    const auto q = app.link().queuedRequests();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kSetNodeTime);
    EXPECT_EQ(q[0].nodeId, 7);
    EXPECT_TRUE(ops.messages().empty());
}

class OneKeyShift : public OneKeyDialog {
protected:
    void SetUp() override {
        OneKeyDialog::SetUp();
        MonitorPoint& p = app.points()[0];
        p.TempWarnUp = 35.0f;
        p.TempWarnLow = 10.0f;
        p.RHWarnUp = 90.0f;
        p.RHWarnLow = 20.0f;
        insert(1, "2024-03-01 08:00:00", 8.0, 50.0);
        insert(1, "2024-03-01 08:10:00", 35.0, 50.0);
        insert(1, "2024-03-01 08:20:00", 20.0, 50.0);
        open();
        before = test::readSamples("./THDataBase.mdb");
    }
    std::vector<test::SampleRow> before;
};

TEST_F(OneKeyShift, DeclinedQuestionChangesNothing) {
    test::typeInto(find<QLineEdit>("edit1007"), "5");
    ops.answerNext(false);
    click("btn1023");
    ASSERT_EQ(ops.questions().size(), 1u);
    EXPECT_EQ(ops.questions()[0].text, "将替换 2 条超值数据，是否继续？");
    EXPECT_EQ(ops.questions()[0].caption, "注意！");
    EXPECT_EQ(test::readSamples("./THDataBase.mdb"), before);
    EXPECT_EQ(shiftRows(), 0);
}

TEST_F(OneKeyShift, ConfirmedShiftMovesTheRowsAndRecordsEach) {
    test::typeInto(find<QLineEdit>("edit1007"), "5");
    ops.answerNext(true);
    click("btn1023");
    EXPECT_EQ(ops.questions().size(), 1u);
    EXPECT_EQ(test::readSamples("./THDataBase.mdb"),
              (std::vector<test::SampleRow>{{1, "2024-03-01 08:00:00", 13.0, 50.0},
                                            {1, "2024-03-01 08:10:00", 30.0, 50.0},
                                            {1, "2024-03-01 08:20:00", 20.0, 50.0}}));
    EXPECT_EQ(shiftRows(), 2);
    EXPECT_TRUE(ops.messages().empty()) << "no completion message";
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(OneKeyShift, RefusalsAreShownBeforeAnythingIsAsked) {
    const struct {
        const char* what;
        const char* temp;
        const char* rh;
        const char* message;
    } cases[] = {
        {"zero amounts change nothing", "0", "0", kShiftNothingText},
        {"empty humidity", "5", "", "请输入一个数字。"},
        {"too large", "3276.8", "0", kShiftAmountRangeText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t shown = ops.messages().size();
        find<QLineEdit>("edit1007")->setText(QString::fromLatin1(c.temp));
        find<QLineEdit>("edit1008")->setText(QString::fromLatin1(c.rh));
        click("btn1023");
        ASSERT_EQ(ops.messages().size(), shown + 1);
        EXPECT_EQ(ops.messages().back().text, c.message);
    }
    EXPECT_TRUE(ops.questions().empty());
    EXPECT_EQ(test::readSamples("./THDataBase.mdb"), before);
}

TEST_F(OneKeyShift, NoDatabaseIsReported) {
    std::filesystem::remove("./THDataBase.mdb");
    test::typeInto(find<QLineEdit>("edit1007"), "5");
    click("btn1023");
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, "替换连接数据库错误!");
    EXPECT_TRUE(ops.questions().empty());
}

}  // namespace
