#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Notifier.h"
#include "common/Relaxed.h"

namespace vth {

// The three fixed operator accounts, by level 0 (普通用户), 1 (管理员), 2 (高级管理员).
inline constexpr int kUserLevelCount = 3;

inline constexpr const char* kSwitchCaption = "用户切换";
inline constexpr const char* kEmptyPasswordText = "请输入密码！";
inline constexpr const char* kEmptyPasswordCaption = " ";
inline constexpr const char* kWrongPasswordText = "密码错误，请重新输入！";
inline constexpr const char* kUnknownAccountText =
    "没有该用户，请选择“普通用户”、“管理员”或“高级管理员”！";

inline constexpr const char* kPasswordEmptyText = "密码不能为空！";
inline constexpr const char* kReadPasswordOpenFailedText = "读取原始密码失败！";
inline constexpr const char* kReadPasswordFailedText = "读取密码错误";
inline constexpr const char* kOldPasswordWrongText = "原密码错误，请重新输入！";
inline constexpr const char* kPasswordMismatchText = "新密码与确认新密码不一致，请重新输入！";
inline constexpr const char* kPasswordUpdateFailedText = "密码修改失败";

// `UserID` of the account (also its combo box entry); empty for a level out of range.
const char* AccountName(int level);
// The account as the user and password dialogs show it ("管理员权限用户").
const char* UserDialogText(int level);
// The user text of the title bar ("用户类型： 管理员").
const char* TitleUserText(int level);
// Level of an account name exactly as typed; nullopt for any other text.
std::optional<int> LevelOfAccount(std::string_view accountName);

// Log-in as the account typed or chosen: checks the password's digest against
// UserPasswordID and on success sets `userLevel` and returns the new level. A database
// that cannot be opened does nothing, without a message; the other refusals show their
// message after the database is released.
std::optional<int> SwitchUser(const std::string& accountText, const std::string& password,
                              Relaxed<int32_t>& userLevel, Notifier& notifier);

// Changes the password of the account of `level` when `oldPassword` is its current
// one and the new one is typed twice alike. Read and update are two database sequences.
// True when stored; every refusal shows its message (none when the database cannot be
// opened for the update).
bool ChangePassword(int level, const std::string& oldPassword, const std::string& newPassword,
                    const std::string& confirmPassword, Notifier& notifier);

}  // namespace vth
