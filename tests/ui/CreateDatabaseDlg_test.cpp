// The database offered at start when the working directory has none: the operator's
// passwords, checked, and the file made with them.
#include "app/CreateDatabaseDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "common/Relaxed.h"
#include "db/MainConnection.h"
#include "settings/UserAccounts.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "UiTestSupport.h"

using namespace vth;

namespace {

class CreateDatabase : public ::testing::Test {
protected:
    void fill(const std::array<QString, 3>& passwords, const std::array<QString, 3>& repeats) {
        for (int i = 0; i < 3; ++i) {
            test::typeInto(dlg.findChild<QLineEdit*>(QStringLiteral("editPassword%1").arg(i)),
                           passwords[static_cast<std::size_t>(i)]);
            test::typeInto(dlg.findChild<QLineEdit*>(QStringLiteral("editRepeat%1").arg(i)),
                           repeats[static_cast<std::size_t>(i)]);
        }
    }
    void create() {
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnCreate")), Qt::LeftButton);
    }
    QString problem() const { return dlg.findChild<QLabel*>(QStringLiteral("labelProblem"))->text(); }

    test::TempDir dir{true};
    CreateDatabaseDlg dlg{QString::fromStdString(MainDbPath())};
};

}  // namespace

TEST_F(CreateDatabase, RefusalsKeepTheDialogOpenAndMakeNoFile) {
    dlg.show();
    struct Case {
        std::array<QString, 3> passwords, repeats;
        QString said;
    } cases[] = {
        {{"", "admin1", "senior2"}, {"", "admin1", "senior2"}, "请输入普通用户的密码！"},
        {{"user0", "adm", "senior2"}, {"user0", "adm", "senior2"}, "管理员的密码至少需要4个字符！"},
        {{"user0", "admin1", "senior2"}, {"user0", "admin1", "senior3"}, "高级管理员的两次密码输入不一致！"},
    };
    for (const Case& c : cases) {
        fill(c.passwords, c.repeats);
        create();
        EXPECT_EQ(problem(), c.said);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(std::filesystem::exists(MainDbPath()));
    }
}

TEST_F(CreateDatabase, TheChosenPasswordsAreTheOnesThatLogIn) {
    dlg.show();
    fill({"user0", "admin1", "senior2"}, {"user0", "admin1", "senior2"});
    create();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << problem().toStdString();
    ASSERT_TRUE(std::filesystem::exists(MainDbPath()));
    test::RecordingNotifier notifier;
    Relaxed<int32_t> level{0};
    EXPECT_EQ(SwitchUser("高级管理员", "senior2", level, notifier), 2);
    EXPECT_EQ(SwitchUser("管理员", "admin1", level, notifier), 1);
    EXPECT_FALSE(SwitchUser("管理员", "senior2", level, notifier).has_value());
}

TEST_F(CreateDatabase, AFileThatAppearedMeanwhileIsNeverOverwritten) {
    dir.write("THDataBase.mdb", "someone else's");
    dlg.show();
    fill({"user0", "admin1", "senior2"}, {"user0", "admin1", "senior2"});
    create();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(problem().isEmpty());
    EXPECT_EQ(dir.read("THDataBase.mdb"), "someone else's");
}
