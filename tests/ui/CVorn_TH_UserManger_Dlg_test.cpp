// The user and password dialogs driven like an operator, on a real database file.
#include "settings/CVorn_TH_UserManger_Dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>
#include <string>

#include "link/Recorder.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "settings/CVorn_ChangePasswordDlg.h"
#include "settings/CVorn_TH_IDSet_Dlg.h"
#include "settings/Md5.h"
#include "settings/UserAccounts.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "UiTestSupport.h"

using namespace vth;

namespace {

const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};

void type(QLineEdit* edit, const QString& text) { test::typeInto(edit, text); }

template <typename W>
W* child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void click(QWidget* parent, const char* button) {
    QTest::mouseClick(child<QPushButton>(parent, button), Qt::LeftButton);
}

class UserDialog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(MainDbPath(), kPasswords, error)) << error;
        ASSERT_TRUE(app.LoadPoints());
        dlg = std::make_unique<CVorn_TH_UserManger_Dlg>(app);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    QComboBox* combo() { return child<QComboBox>(dlg.get(), "comboUser"); }
    QLineEdit* password() { return child<QLineEdit>(dlg.get(), "editPassword"); }

    // Chooses a listed account from the drop-down list by keyboard.
    void choose(int entry) {
        combo()->setFocus();
        while (combo()->currentIndex() < entry) QTest::keyClick(combo(), Qt::Key_Down);
        while (combo()->currentIndex() > entry) QTest::keyClick(combo(), Qt::Key_Up);
    }

    // The password dialog the user dialog opened, if it is showing.
    CVorn_ChangePasswordDlg* passwordDialog() {
        auto* pw = dlg->findChild<CVorn_ChangePasswordDlg*>();
        return pw && pw->isVisible() ? pw : nullptr;
    }

    std::string digest(const char* account) {
        DbSession s;
        Recordset rs = s.db().Execute("SELECT * FROM UserPasswordID WHERE UserID = ?",
                                      {std::string(account)});
        return rs.get("PasswordID");
    }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
    std::unique_ptr<CVorn_TH_UserManger_Dlg> dlg;
};

TEST_F(UserDialog, OpensAsTheOrdinaryUser) {
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("用户管理"));
    EXPECT_EQ(child<QLabel>(dlg.get(), "labelCurrentUser")->text(), QString::fromUtf8("普通用户"));
    ASSERT_EQ(combo()->count(), 2);
    EXPECT_EQ(combo()->itemText(0), QString::fromUtf8("普通用户"));
    EXPECT_EQ(combo()->itemText(1), QString::fromUtf8("管理员"));
    EXPECT_TRUE(combo()->isEditable());
    EXPECT_EQ(combo()->currentText(), QString::fromUtf8("普通用户"));
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QPushButton>(dlg.get(), "btnSwitch")->isDefault());
    EXPECT_EQ(child<QPushButton>(dlg.get(), "btnSwitch")->text(), QString::fromUtf8("切换所选用户"));
    EXPECT_EQ(child<QPushButton>(dlg.get(), "btnChangePassword")->text(),
              QString::fromUtf8("修改密码"));
    EXPECT_EQ(child<QPushButton>(dlg.get(), "btnExit")->text(), QString::fromUtf8("退出"));
}

TEST_F(UserDialog, AdministratorWithRightPasswordSwitchesAndCloses) {
    QSignalSpy switched(dlg.get(), &CVorn_TH_UserManger_Dlg::userSwitched);
    choose(1);
    ASSERT_EQ(combo()->currentText(), QString::fromUtf8("管理员"));
    type(password(), "admin1");
    click(dlg.get(), "btnSwitch");
    EXPECT_EQ(app.UserLevel(), 1);
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.at(0).at(0).toInt(), 1);
    EXPECT_EQ(child<QLabel>(dlg.get(), "labelCurrentUser")->text(),
              QString::fromUtf8("管理员权限用户"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(UserDialog, SeniorTypedByNameWithEnterShowsTheOffsets) {
    type(combo()->lineEdit(), QString::fromUtf8("高级管理员"));
    type(password(), "senior2");
    QTest::keyClick(password(), Qt::Key_Return);
    EXPECT_EQ(app.UserLevel(), 2);
    EXPECT_FALSE(dlg->isVisible());

    CVorn_TH_IDSet_Dlg settings(app, 0);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    EXPECT_TRUE(child<QGroupBox>(&settings, "groupOffsets")->isVisible());
}

TEST_F(UserDialog, RefusedSwitchKeepsLevelAndDialog) {
    app.UserLevel() = 1;
    struct Case {
        QString account;
        const char* password;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {QString::fromUtf8("管理员"), "Admin1", "密码错误，请重新输入！", "用户切换"},
        {QString::fromUtf8("高级管理员"), "admin1", "密码错误，请重新输入！", "用户切换"},
        {QString::fromUtf8("管理员"), "", "请输入密码！", " "},
        {QString::fromUtf8("超级用户"), "admin1", kUnknownAccountText, "用户切换"},
    };
    QSignalSpy switched(dlg.get(), &CVorn_TH_UserManger_Dlg::userSwitched);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.toStdString() + " / " + c.password);
        type(combo()->lineEdit(), c.account);
        type(password(), c.password);
        click(dlg.get(), "btnSwitch");
        ASSERT_FALSE(notifier.messages().empty());
        EXPECT_EQ(notifier.messages().back().text, c.text);
        EXPECT_EQ(notifier.messages().back().caption, c.caption);
        EXPECT_EQ(app.UserLevel(), 1);
        EXPECT_TRUE(dlg->isVisible());
    }
    EXPECT_EQ(switched.count(), 0);
    EXPECT_EQ(child<QLabel>(dlg.get(), "labelCurrentUser")->text(), QString::fromUtf8("普通用户"));
}

TEST_F(UserDialog, ChangedPasswordThenLogsIn) {
    choose(1);
    click(dlg.get(), "btnChangePassword");
    QPointer<CVorn_ChangePasswordDlg> pw = passwordDialog();
    ASSERT_TRUE(pw);
    EXPECT_EQ(pw->windowTitle(), QString::fromUtf8("修改密码"));
    EXPECT_EQ(child<QLabel>(pw, "labelSelectedUser")->text(), QString::fromUtf8("管理员权限用户"));
    for (const char* name : {"editOld", "editNew", "editConfirm"})
        EXPECT_EQ(child<QLineEdit>(pw, name)->echoMode(), QLineEdit::Password) << name;

    type(child<QLineEdit>(pw, "editOld"), "admin1");
    type(child<QLineEdit>(pw, "editNew"), "Neu-77");
    type(child<QLineEdit>(pw, "editConfirm"), "Neu-77");
    click(pw, "btnSave");
    EXPECT_TRUE(!pw || !pw->isVisible());
    EXPECT_TRUE(notifier.messages().empty());
    EXPECT_EQ(digest("管理员"), Md5Hex("Neu-77"));
    EXPECT_EQ(app.UserLevel(), 0);  // changing is no log-in

    type(password(), "admin1");
    click(dlg.get(), "btnSwitch");
    EXPECT_EQ(app.UserLevel(), 0);
    type(password(), "Neu-77");
    click(dlg.get(), "btnSwitch");
    EXPECT_EQ(app.UserLevel(), 1);
}

TEST_F(UserDialog, PasswordDialogStaysOpenAfterRefusals) {
    type(combo()->lineEdit(), QString::fromUtf8("高级管理员"));
    click(dlg.get(), "btnChangePassword");
    CVorn_ChangePasswordDlg* pw = passwordDialog();
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->level(), 2);
    EXPECT_EQ(child<QLabel>(pw, "labelSelectedUser")->text(), QString::fromUtf8("高级管理员用户"));
    const std::string before = digest("高级管理员");

    type(child<QLineEdit>(pw, "editOld"), "senior2");
    type(child<QLineEdit>(pw, "editNew"), "one");
    type(child<QLineEdit>(pw, "editConfirm"), "two");
    click(pw, "btnSave");
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "新密码与确认新密码不一致，请重新输入！");
    EXPECT_TRUE(pw->isVisible());

    type(child<QLineEdit>(pw, "editOld"), "senior");
    type(child<QLineEdit>(pw, "editConfirm"), "one");
    click(pw, "btnSave");
    EXPECT_EQ(notifier.messages().back().text, "原密码错误，请重新输入！");

    type(child<QLineEdit>(pw, "editOld"), "");
    click(pw, "btnSave");
    EXPECT_EQ(notifier.messages().back().text, "密码不能为空！");
    EXPECT_TRUE(pw->isVisible());
    EXPECT_EQ(digest("高级管理员"), before);

    click(pw, "btnBack");
    EXPECT_EQ(passwordDialog(), nullptr);
    EXPECT_EQ(digest("高级管理员"), before);
}

TEST_F(UserDialog, UnknownAccountOpensNoPasswordDialog) {
    type(combo()->lineEdit(), "root");
    click(dlg.get(), "btnChangePassword");
    EXPECT_EQ(passwordDialog(), nullptr);
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, kUnknownAccountText);
}

TEST_F(UserDialog, ExitClosesWithoutSwitching) {
    choose(1);
    type(password(), "admin1");
    click(dlg.get(), "btnExit");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(app.UserLevel(), 0);
}

}  // namespace
