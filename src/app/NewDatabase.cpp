#include "app/NewDatabase.h"

#include <map>

#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"

namespace vth {

namespace {
constexpr std::size_t kMinLength = 4;
}

std::optional<std::string> CheckNewPasswords(const NewAccountPasswords& p) {
    for (std::size_t i = 0; i < kAccountNames.size(); ++i) {
        const std::string account = kAccountNames[i];
        if (p.password[i].empty())
            return "请输入" + account + "的密码！";
        if (p.password[i].size() < kMinLength)
            return account + "的密码至少需要" + std::to_string(kMinLength) + "个字符！";
        if (p.password[i] != p.repeated[i])
            return account + "的两次密码输入不一致！";
    }
    return std::nullopt;
}

bool CreateMainDatabase(const std::string& path, const NewAccountPasswords& p,
                        std::string& error) {
    if (const auto problem = CheckNewPasswords(p)) {
        error = *problem;
        return false;
    }
    std::map<std::string, std::string> passwords;
    for (std::size_t i = 0; i < kAccountNames.size(); ++i)
        passwords[kAccountNames[i]] = p.password[i];
    if (!CreateDatabaseFile(path, passwords, error))
        return false;
    // Handed over complete: the last close checkpoints the journal into the file.
    CloseIdleDbHandles();
    return true;
}

}  // namespace vth
