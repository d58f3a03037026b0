// Switching accounts and changing passwords against UserPasswordID in a real file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "settings/Md5.h"
#include "settings/UserAccounts.h"
#include "support/DbLockProbe.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "Admin-1"}, {"高级管理员", "秘密Senior"}};

using test::ProbingNotifier;

class UserAccountsDb : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(MainDbPath(), kPasswords, error)) << error;
    }

    void exec(const std::string& sql, const std::vector<DbValue>& params = {}) {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql, params).isNull()) << sql;
    }

    // Every stored digest, account by account, in row order.
    std::multimap<std::string, std::string> digests() {
        std::multimap<std::string, std::string> out;
        DbSession s;
        Recordset rs = s.db().Execute("SELECT * FROM UserPasswordID ORDER BY rowid");
        for (; !rs.isNull() && !rs.isEOF(); rs.moveNext())
            out.emplace(rs.get("UserID"), rs.get("PasswordID"));
        return out;
    }

    std::string lastMessage() const {
        const auto m = notifier.messages();
        return m.empty() ? std::string() : m.back().text;
    }

    void expectAllMessagesWithLockFree() {
        EXPECT_EQ(notifier.lockFreeAtMessage.size(), notifier.messages().size());
        for (bool free : notifier.lockFreeAtMessage) EXPECT_TRUE(free);
    }

    test::TempDir dir{true};
    ProbingNotifier notifier;
    Relaxed<int32_t> level{1};
};

TEST_F(UserAccountsDb, SwitchChecksThePasswordOfTheChosenAccount) {
    struct Case {
        std::string account;
        std::string password;
        int levelAfter;     // the level starts at 1 for every case
        const char* text;   // nullptr: no message
        const char* caption;
    };
    const Case cases[] = {
        {"管理员", "Admin-1", 1, nullptr, nullptr},
        {"高级管理员", "秘密Senior", 2, nullptr, nullptr},
        {"普通用户", "user0", 0, nullptr, nullptr},
        {"管理员", "admin-1", 1, "密码错误，请重新输入！", "用户切换"},
        {"管理员", "秘密Senior", 1, "密码错误，请重新输入！", "用户切换"},
        {"高级管理员", "Admin-1", 1, "密码错误，请重新输入！", "用户切换"},
        {"管理员", "' OR '1'='1", 1, "密码错误，请重新输入！", "用户切换"},
        {"管理员", Md5Hex("Admin-1"), 1, "密码错误，请重新输入！", "用户切换"},
        {"管理员", "", 1, "请输入密码！", " "},
        {"管理员权限用户", "Admin-1", 1, kUnknownAccountText, "用户切换"},
        {"管理员' --", "x", 1, kUnknownAccountText, "用户切换"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account + " / " + c.password);
        level = 1;
        const std::size_t before = notifier.messages().size();
        const auto result = SwitchUser(c.account, c.password, level, notifier);
        EXPECT_EQ(level.load(), c.levelAfter);
        if (c.text) {
            EXPECT_FALSE(result.has_value());
            ASSERT_EQ(notifier.messages().size(), before + 1);
            EXPECT_EQ(notifier.messages().back().text, c.text);
            EXPECT_EQ(notifier.messages().back().caption, c.caption);
        } else {
            EXPECT_EQ(result, c.levelAfter);
            EXPECT_EQ(notifier.messages().size(), before);
        }
    }
    expectAllMessagesWithLockFree();
}

TEST_F(UserAccountsDb, SwitchWithoutDatabaseDoesNothingSilently) {
    ASSERT_TRUE(std::filesystem::remove(MainDbPath()));
    EXPECT_FALSE(SwitchUser("高级管理员", "秘密Senior", level, notifier).has_value());
    EXPECT_FALSE(SwitchUser("管理员", "", level, notifier).has_value());
    EXPECT_EQ(level.load(), 1);
    EXPECT_TRUE(notifier.messages().empty());
    EXPECT_TRUE(test::dbLockFreeForOthers());
}

TEST_F(UserAccountsDb, ChangedPasswordIsStoredAsItsDigestAndLogsIn) {
    level = 0;  // no need to be logged in as that account
    const auto before = digests();
    ASSERT_TRUE(ChangePassword(2, "秘密Senior", "abc", "abc", notifier));
    EXPECT_TRUE(notifier.messages().empty());

    // The standard MD5 of the bytes, as 32 lowercase hexadecimal digits.
    auto after = digests();
    const std::string stored = after.find("高级管理员")->second;
    EXPECT_EQ(stored, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_NE(stored, Md5Hex("ABC"));
    // The other accounts keep theirs.
    after.erase("高级管理员");
    auto others = before;
    others.erase("高级管理员");
    EXPECT_EQ(after, others);

    EXPECT_FALSE(SwitchUser("高级管理员", "秘密Senior", level, notifier).has_value());
    EXPECT_EQ(level.load(), 0);
    EXPECT_FALSE(SwitchUser("高级管理员", "ABC", level, notifier).has_value());
    EXPECT_EQ(SwitchUser("高级管理员", "abc", level, notifier), 2);
    EXPECT_EQ(level.load(), 2);
}

TEST_F(UserAccountsDb, RefusedChangesStoreNothing) {
    struct Case {
        std::string oldPw, newPw, confirm;
        const char* text;
    };
    const Case cases[] = {
        {"", "a", "a", "密码不能为空！"},
        {"Admin-1", "", "", "密码不能为空！"},
        {"Admin-1", "a", "", "密码不能为空！"},
        {"admin-1", "a", "a", "原密码错误，请重新输入！"},
        {Md5Hex("Admin-1"), "a", "a", "原密码错误，请重新输入！"},
        {"Admin-1", "new-1", "new-2", "新密码与确认新密码不一致，请重新输入！"},
        {"Admin-1", "abc", "ABC", "新密码与确认新密码不一致，请重新输入！"},
        // The old password is checked before the confirmation.
        {"wrong", "new-1", "new-2", "原密码错误，请重新输入！"},
    };
    const auto before = digests();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldPw + " / " + c.newPw + " / " + c.confirm);
        EXPECT_FALSE(ChangePassword(1, c.oldPw, c.newPw, c.confirm, notifier));
        EXPECT_EQ(lastMessage(), c.text);
        EXPECT_EQ(digests(), before);
    }
    EXPECT_EQ(notifier.messages().size(), std::size(cases));
    expectAllMessagesWithLockFree();
}

TEST_F(UserAccountsDb, DatabaseFailuresOfAPasswordChange) {
    // Update refused by the file.
    exec("CREATE TRIGGER NoChange BEFORE UPDATE ON UserPasswordID BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END");
    const auto before = digests();
    EXPECT_FALSE(ChangePassword(1, "Admin-1", "x", "x", notifier));
    EXPECT_EQ(lastMessage(), "密码修改失败");
    EXPECT_EQ(digests(), before);

    // The read itself fails.
    exec("DROP TABLE UserPasswordID");
    EXPECT_FALSE(ChangePassword(1, "Admin-1", "x", "x", notifier));
    EXPECT_EQ(lastMessage(), "读取密码错误");

    // No database at all.
    ASSERT_TRUE(std::filesystem::remove(MainDbPath()));
    EXPECT_FALSE(ChangePassword(1, "Admin-1", "x", "x", notifier));
    EXPECT_EQ(lastMessage(), "读取原始密码失败！");
    EXPECT_EQ(notifier.messages().size(), 3u);
    expectAllMessagesWithLockFree();
}

// With several rows for one account the last one read holds the old password; the
// update then gives every row of the account the new digest.
TEST_F(UserAccountsDb, TheLastRowOfAnAccountHoldsItsPassword) {
    exec("INSERT INTO UserPasswordID (UserID, PasswordID) VALUES (?, ?)",
         {std::string("管理员"), Md5Hex("second")});
    EXPECT_FALSE(ChangePassword(1, "Admin-1", "n", "n", notifier));
    EXPECT_EQ(lastMessage(), "原密码错误，请重新输入！");
    EXPECT_TRUE(ChangePassword(1, "second", "n", "n", notifier));
    const auto all = digests();
    const auto [first, last] = all.equal_range("管理员");
    ASSERT_EQ(std::distance(first, last), 2);
    for (auto it = first; it != last; ++it) EXPECT_EQ(it->second, Md5Hex("n"));
}

}  // namespace
