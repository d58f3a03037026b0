#pragma once

#include <optional>
#include <string>

namespace vth {

// Where the program runs. `--workdir` wins; a current directory that already holds
// sys.ini or THDataBase.mdb keeps working as it always did; otherwise the user's own
// data folder, so a start from the desktop menu finds its files in one known place.
std::string ChooseWorkDir(const std::optional<std::string>& requested, const std::string& cwd,
                          const std::string& userDataDir);

// $XDG_DATA_HOME/vorn-th-recorder, or ~/.local/share/vorn-th-recorder; empty when neither
// variable names a folder.
std::string UserDataDir(const char* xdgDataHome, const char* home);

// The shipped pictures and tones: <bindir>/../share/vorn-th-recorder beside the program
// (also in an unpacked package), else `installedDir`; empty when neither exists.
std::string SharedDataDir(const std::string& programPath, const std::string& installedDir);

// Makes `dir` a working directory: created when missing; when it holds no sys.ini yet,
// the shipped files missing there are copied in and an empty sys.ini is made. A folder
// that has its sys.ini is left exactly as it is. False with a reason on failure.
bool PrepareWorkDir(const std::string& dir, const std::string& sharedDataDir,
                    std::string& error);

}  // namespace vth
