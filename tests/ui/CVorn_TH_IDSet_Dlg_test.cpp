// The point settings dialog driven like an operator, on a real database file.
#include "settings/CVorn_TH_IDSet_Dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>
#include <string>

#include "link/Recorder.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "link/NodeFrame.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "UiTestSupport.h"

using namespace vth;

namespace {

const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};

class IdSetDialog : public ::testing::Test {
protected:
    static constexpr int kIndex = 4;  // point ID 5

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(MainDbPath(), kPasswords, error)) << error;
        ASSERT_TRUE(app.LoadPoints());
        app.UserLevel() = 1;
    }

    void open() {
        dlg = std::make_unique<CVorn_TH_IDSet_Dlg>(app, kIndex);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    template <typename W = QLineEdit>
    W* find(const char* name) {
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void retype(QLineEdit* edit, const QString& text) {
        test::typeInto(edit, text);
        ASSERT_EQ(edit->text(), text);
    }

    void clickOk() { QTest::mouseClick(find<QPushButton>("btnOK"), Qt::LeftButton); }

    std::string column(int id, const char* name) {
        DbSession s;
        Recordset rs = s.db().Execute("SELECT * FROM Monitor_ID WHERE ID = ?", {std::int64_t{id}});
        return rs.get(name);
    }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
    std::unique_ptr<CVorn_TH_IDSet_Dlg> dlg;
};

TEST_F(IdSetDialog, OpensWithTheRecordsValues) {
    MonitorPoint& p = app.points()[kIndex];
    p.TempWarnUp = 25.3f;
    p.RHWarnLow = 12.5f;
    p.TempDValue = -0.4f;
    p.WarnSwitch = 0;
    open();
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("监测点5—基本设置"));
    EXPECT_EQ(find("edit1007")->text(), QString::fromUtf8("监测点5"));
    EXPECT_EQ(find("edit1009")->text(), "5");
    auto* sw = find<QComboBox>("combo1092");
    ASSERT_EQ(sw->count(), 2);
    EXPECT_EQ(sw->itemText(0), QString::fromUtf8("关"));
    EXPECT_EQ(sw->itemText(1), QString::fromUtf8("开"));
    EXPECT_TRUE(sw->isEditable());
    EXPECT_EQ(sw->currentText(), QString::fromUtf8("关"));
    EXPECT_EQ(find("edit1094")->text(), "25.3");
    EXPECT_EQ(find("edit1095")->text(), "0");
    EXPECT_EQ(find("edit1066")->text(), "100");
    EXPECT_EQ(find("edit1096")->text(), "12.5");
    EXPECT_EQ(find("edit1065")->text(), "-0.4");
    EXPECT_EQ(find("edit1093")->text(), "0");
    EXPECT_EQ(find<QPushButton>("btnOK")->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(find<QPushButton>("btnCancel")->text(), QString::fromUtf8("取消"));
}

TEST_F(IdSetDialog, OffsetsAreShownOnlyAtLevelTwo) {
    for (int level : {1, 2}) {
        app.UserLevel() = level;
        open();
        auto* group = find<QGroupBox>("groupOffsets");
        EXPECT_EQ(group->title(), QString::fromUtf8("补差值设定"));
        EXPECT_EQ(group->isVisible(), level == 2);
        EXPECT_EQ(find("edit1065")->isVisible(), level == 2);
        EXPECT_EQ(find("edit1093")->isVisible(), level == 2);
    }
}

TEST_F(IdSetDialog, UntouchedOkClosesAndSendsNothing) {
    app.points()[kIndex].TempWarnUp = 25.3f;
    app.points()[kIndex].RHDValue = 0.7f;
    app.UserLevel() = 2;
    open();
    clickOk();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(app.link().queuedRequests().empty());
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(IdSetDialog, NewNameIsStoredAndRepainted) {
    open();
    retype(find("edit1007"), QString::fromUtf8("一号库房“北”"));
    clickOk();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(column(5, "ID_Name"), "一号库房“北”");
    EXPECT_EQ(app.points()[kIndex].Name, "一号库房“北”");
    EXPECT_EQ(notifier.changes(kIndex), 1);
    EXPECT_TRUE(app.link().queuedRequests().empty());
}

TEST_F(IdSetDialog, HumidityLowerTypedSendsOneHumidityCommand) {
    open();
    retype(find("edit1096"), "12.5");
    clickOk();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const auto q = app.link().queuedRequests();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kSetRHLimits);
    EXPECT_EQ(q[0].nodeId, 5);
    const std::span<const uint8_t> f(q[0].frame.data(), q[0].len);
    EXPECT_EQ(static_cast<int16_t>(be16(f, 6)), 1000);
    EXPECT_EQ(static_cast<int16_t>(be16(f, 8)), 125);
}

TEST_F(IdSetDialog, OffsetsTypedAtLevelTwoAreSent) {
    app.UserLevel() = 2;
    open();
    retype(find("edit1065"), "-1.5");
    clickOk();
    const auto q = app.link().queuedRequests();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kSetDValues);
    const std::span<const uint8_t> f(q[0].frame.data(), q[0].len);
    EXPECT_EQ(static_cast<int16_t>(be16(f, 6)), -15);
    EXPECT_EQ(static_cast<int16_t>(be16(f, 8)), 0);
}

TEST_F(IdSetDialog, RefusedInputKeepsTheDialogOpen) {
    struct Case {
        const char* edit;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"edit1009", "0", "请输入一个介于 1 和 255 之间的整数。"},
        {"edit1009", "256", "请输入一个介于 1 和 255 之间的整数。"},
        {"edit1009", "abc", "请输入一个整数。"},
        {"edit1094", "abc", "请输入一个数字。"},
        {"edit1066", "", "请输入一个数字。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit + std::string(" = ") + c.text);
        open();
        retype(find(c.edit), c.text);
        clickOk();
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_FALSE(notifier.messages().empty());
        EXPECT_EQ(notifier.messages().back().text, c.message);
        EXPECT_TRUE(app.link().queuedRequests().empty());
    }
    EXPECT_EQ(column(5, "ID_Name"), "监测点5");
}

// Values a node cannot hold, limits that do not rise and a nameless point are refused
// before anything is stored or sent; the dialog stays open on the field.
TEST_F(IdSetDialog, ValuesTheNodeCannotHoldAreRefusedAndNothingIsSent) {
    app.UserLevel() = 2;
    struct Case {
        const char* edit;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"edit1094", "9999", "温度上限超出范围(-3276.8～3276.7)！"},
        {"edit1095", "-5000", "温度下限超出范围(-3276.8～3276.7)！"},
        {"edit1066", "3276.8", "湿度上限超出范围(-3276.8～3276.7)！"},
        {"edit1096", "-3277", "湿度下限超出范围(-3276.8～3276.7)！"},
        {"edit1065", "9999", "温度补差值超出范围(-3276.8～3276.7)！"},
        {"edit1093", "-5000", "湿度补差值超出范围(-3276.8～3276.7)！"},
        {"edit1094", "-10", "请输入正确的温湿度上下限值！\n下限值必须小于上限值！"},  // below 0
        {"edit1096", "100", "请输入正确的温湿度上下限值！\n下限值必须小于上限值！"},  // equal
        {"edit1007", "", "监测点名称不能为空！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit + std::string(" = ") + c.text);
        open();
        QLineEdit* edit = find(c.edit);
        retype(edit, QString::fromUtf8(c.text));
        const auto before = notifier.messages().size();
        clickOk();
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(notifier.messages().size(), before + 1);
        EXPECT_EQ(notifier.messages().back().text, c.message);
        EXPECT_TRUE(app.link().queuedRequests().empty());
    }
    EXPECT_EQ(column(5, "ID_Name"), "监测点5");
    EXPECT_EQ(app.points()[kIndex].Name, "监测点5");
}

TEST_F(IdSetDialog, TheRangeEndsReachTheNode) {
    open();
    retype(find("edit1094"), "3276.7");
    retype(find("edit1095"), "-3276.8");
    clickOk();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(notifier.messages().empty());
    const auto q = app.link().queuedRequests();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kSetTempLimits);
    const std::span<const uint8_t> f(q[0].frame.data(), q[0].len);
    // 3276.7f is 3276.69995…, cut toward zero like 25.3 to 252; neither end wraps.
    EXPECT_EQ(static_cast<int16_t>(be16(f, 6)), 32766);
    EXPECT_EQ(static_cast<int16_t>(be16(f, 8)), -32768);
}

TEST_F(IdSetDialog, SwitchTypedIntoTheBoxCountsOnlyAsAnEntry) {
    open();
    auto* sw = find<QComboBox>("combo1092");
    retype(sw->lineEdit(), QString::fromUtf8("打开"));
    clickOk();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, kSwitchNotChosenText);
    EXPECT_EQ(column(5, "WarnSwitch"), "1");

    retype(sw->lineEdit(), QString::fromUtf8("关"));
    clickOk();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(column(5, "WarnSwitch"), "0");
    EXPECT_EQ(app.points()[kIndex].WarnSwitch, 0);
}

TEST_F(IdSetDialog, NameAndIdTogetherAreRefused) {
    open();
    retype(find("edit1007"), "B");
    retype(find("edit1009"), "9");
    clickOk();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "请先修改监测点ID再修改监测点名称");
    EXPECT_EQ(column(5, "ID_Name"), "监测点5");
    EXPECT_TRUE(app.link().queuedRequests().empty());

    // Put the name back and the ID change alone goes to the node.
    retype(find("edit1007"), QString::fromUtf8("监测点5"));
    clickOk();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const auto q = app.link().queuedRequests();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kSetNodeId);
    EXPECT_EQ(q[0].nodeId, 5);
    EXPECT_EQ(q[0].frame[7], 9);
}

TEST_F(IdSetDialog, CancelChangesNothing) {
    open();
    retype(find("edit1007"), "B");
    retype(find("edit1094"), "30");
    QTest::mouseClick(find<QPushButton>("btnCancel"), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(column(5, "ID_Name"), "监测点5");
    EXPECT_EQ(app.points()[kIndex].Name, "监测点5");
    EXPECT_TRUE(app.link().queuedRequests().empty());
    EXPECT_TRUE(notifier.messages().empty());
}

}  // namespace
