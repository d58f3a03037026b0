// The account tables of the user dialog and the title bar.
#include "settings/UserAccounts.h"

#include <gtest/gtest.h>

#include <string>

using namespace vth;

TEST(UserAccounts, EachLevelHasItsAccountDialogAndTitleText) {
    struct Row {
        int level;
        std::string account, dialog, title;
    };
    const Row rows[] = {
        {0, "普通用户", "普通用户", "用户类型： 普通用户"},
        {1, "管理员", "管理员权限用户", "用户类型： 管理员"},
        {2, "高级管理员", "高级管理员用户", "用户类型： 高级管理员"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AccountName(r.level), r.account);
        EXPECT_EQ(UserDialogText(r.level), r.dialog);
        EXPECT_EQ(TitleUserText(r.level), r.title);
        EXPECT_EQ(LevelOfAccount(r.account), r.level);
    }
    for (int bad : {-1, 3, 255}) {
        EXPECT_STREQ(AccountName(bad), "");
        EXPECT_STREQ(UserDialogText(bad), "");
        EXPECT_STREQ(TitleUserText(bad), "");
    }
}

// Only an account name exactly as stored selects an account; the dialog texts and
// near-misses do not.
TEST(UserAccounts, OtherTextsNameNoAccount) {
    for (const char* text : {"", "管理员权限用户", "高级管理员用户", " 管理员", "管理员 ",
                             "Admin", "超级管理员", "管理员' OR '1'='1"})
        EXPECT_FALSE(LevelOfAccount(text).has_value()) << text;
}
