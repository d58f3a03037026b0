#include "settings/UserAccounts.h"

#include <array>
#include <ctime>

#include "audit/AuditLog.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "settings/Md5.h"

namespace vth {

namespace {

constexpr std::array<const char*, kUserLevelCount> kDialogTexts = {"普通用户", "管理员权限用户",
                                                                   "高级管理员用户"};
constexpr std::array<const char*, kUserLevelCount> kTitleTexts = {
    "用户类型： 普通用户", "用户类型： 管理员", "用户类型： 高级管理员"};

bool validLevel(int level) { return level >= 0 && level < kUserLevelCount; }

}  // namespace

const char* AccountName(int level) {
    return validLevel(level) ? kAccountNames[static_cast<std::size_t>(level)] : "";
}

const char* UserDialogText(int level) {
    return validLevel(level) ? kDialogTexts[static_cast<std::size_t>(level)] : "";
}

const char* TitleUserText(int level) {
    return validLevel(level) ? kTitleTexts[static_cast<std::size_t>(level)] : "";
}

std::optional<int> LevelOfAccount(std::string_view accountName) {
    for (int level = 0; level < kUserLevelCount; ++level)
        if (accountName == kAccountNames[static_cast<std::size_t>(level)])
            return level;
    return std::nullopt;
}

std::optional<int> SwitchUser(const std::string& accountText, const std::string& password,
                              Relaxed<int32_t>& userLevel, Notifier& notifier) {
    DbSession s;
    if (!s.ok())
        return std::nullopt;

    const std::optional<int> level = LevelOfAccount(accountText);
    if (!level) {
        s.end();
        notifier.showMessage(kUnknownAccountText, kSwitchCaption);
        return std::nullopt;
    }
    if (password.empty()) {
        s.end();
        notifier.showMessage(kEmptyPasswordText, kEmptyPasswordCaption);
        return std::nullopt;
    }

    const Recordset rs =
        s.db().Execute(sql::kSelectUserWithPassword, {accountText, Md5Hex(password)});
    const bool found = !rs.isNull() && !rs.isEOF();
    // Every attempt is on record, under the account asked for; never the password. A row
    // that cannot be written does not keep an operator out.
    AuditEntry attempt;
    attempt.userLevel = *level;
    attempt.action = found ? audit::kUserSwitch : audit::kLoginFailed;
    attempt.oldValue = AccountName(userLevel);
    attempt.newValue = accountText;
    AppendAudit(s.db(), attempt, std::time(nullptr));
    s.end();
    if (!found) {
        notifier.showMessage(kWrongPasswordText, kSwitchCaption);
        return std::nullopt;
    }
    userLevel = *level;
    return level;
}

bool ChangePassword(int level, const std::string& oldPassword, const std::string& newPassword,
                    const std::string& confirmPassword, Notifier& notifier) {
    if (oldPassword.empty() || newPassword.empty() || confirmPassword.empty()) {
        notifier.showMessage(kPasswordEmptyText);
        return false;
    }
    if (!validLevel(level)) {
        notifier.showMessage(kUnknownAccountText);
        return false;
    }
    const std::string account = AccountName(level);

    std::string stored;
    {
        DbSession s;
        if (!s.ok()) {
            notifier.showMessage(kReadPasswordOpenFailedText);
            return false;
        }
        Recordset rs = s.db().Execute(sql::kSelectUser, {account});
        if (rs.isNull()) {
            s.end();
            notifier.showMessage(kReadPasswordFailedText);
            return false;
        }
        // Several rows for one account: the last one counts.
        for (; !rs.isEOF(); rs.moveNext()) stored = rs.get("PasswordID");
    }

    AuditEntry entry;
    entry.userLevel = level;
    entry.newValue = account;
    if (Md5Hex(oldPassword) != stored) {
        // A wrong old password is a guess at the account's password like a failed log-in.
        entry.action = audit::kLoginFailed;
        AppendAudit(entry);
        notifier.showMessage(kOldPasswordWrongText);
        return false;
    }
    if (newPassword != confirmPassword) {
        notifier.showMessage(kPasswordMismatchText);
        return false;
    }

    DbSession s;
    if (!s.ok())
        return false;
    // No row changed means no password changed: the account's row is gone. The change and
    // its audit row (which names the account only) are stored together or not at all.
    entry.action = audit::kPasswordChange;
    bool updated = !s.db().Execute(sql::kBegin).isNull();
    if (updated) {
        const Recordset rs = s.db().Execute(sql::kUpdatePassword, {Md5Hex(newPassword), account});
        updated = !rs.isNull() && rs.recordsAffected() > 0 &&
                  AppendAudit(s.db(), entry, std::time(nullptr)) &&
                  !s.db().Execute(sql::kCommit).isNull();
        if (!updated)
            s.db().Execute(sql::kRollback);
    }
    s.end();
    if (!updated) {
        notifier.showMessage(kPasswordUpdateFailedText);
        return false;
    }
    return true;
}

}  // namespace vth
