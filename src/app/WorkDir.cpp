#include "app/WorkDir.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace vth {

namespace {
constexpr const char* kFolderName = "vorn-th-recorder";

bool holdsFiles(const fs::path& dir) {
    std::error_code ec;
    return fs::exists(dir / "sys.ini", ec) || fs::exists(dir / "THDataBase.mdb", ec);
}
}  // namespace

std::string ChooseWorkDir(const std::optional<std::string>& requested, const std::string& cwd,
                          const std::string& userDataDir) {
    if (requested)
        return *requested;
    if (holdsFiles(cwd) || userDataDir.empty())
        return cwd;
    return userDataDir;
}

std::string UserDataDir(const char* xdgDataHome, const char* home) {
    // Only an absolute XDG_DATA_HOME counts, as the base directory rules say.
    if (xdgDataHome && xdgDataHome[0] == '/')
        return (fs::path(xdgDataHome) / kFolderName).string();
    if (home && *home)
        return (fs::path(home) / ".local" / "share" / kFolderName).string();
    return {};
}

std::string SharedDataDir(const std::string& programPath, const std::string& installedDir) {
    std::error_code ec;
    const fs::path program = fs::weakly_canonical(programPath, ec);
    if (!ec && program.has_parent_path()) {
        const fs::path beside = program.parent_path().parent_path() / "share" / kFolderName;
        if (fs::is_directory(beside, ec))
            return beside.string();
    }
    if (!installedDir.empty() && fs::is_directory(installedDir, ec))
        return installedDir;
    return {};
}

bool PrepareWorkDir(const std::string& dir, const std::string& sharedDataDir,
                    std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        error = "cannot create " + dir + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    const fs::path ini = fs::path(dir) / "sys.ini";
    if (fs::exists(ini, ec))
        return true;
    if (!sharedDataDir.empty()) {
        fs::copy(sharedDataDir, dir,
                 fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
        if (ec) {
            error = "cannot copy " + sharedDataDir + " into " + dir + ": " + ec.message();
            return false;
        }
    }
    // Empty: every setting takes its default until the operator saves one.
    std::ofstream out(ini, std::ios::binary);
    if (!out) {
        error = "cannot create " + ini.string();
        return false;
    }
    return true;
}

}  // namespace vth
