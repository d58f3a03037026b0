#pragma once

#include <array>
#include <optional>
#include <string>

namespace vth {

// The passwords an operator chose for the three accounts of a new database, each typed
// twice, in the order of kAccountNames.
struct NewAccountPasswords {
    std::array<std::string, 3> password;
    std::array<std::string, 3> repeated;
};

// What is wrong with the choice, for the dialog to show; nothing when it can be used.
std::optional<std::string> CheckNewPasswords(const NewAccountPasswords& p);

// Creates the main database at `path` with those passwords (never a built-in one).
// False with the reason in `error`; nothing is left at `path` then.
bool CreateMainDatabase(const std::string& path, const NewAccountPasswords& p,
                        std::string& error);

}  // namespace vth
