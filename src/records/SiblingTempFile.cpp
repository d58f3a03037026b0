#include "records/SiblingTempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vth {
namespace {

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Read, not set and put back: another thread may create a file at the same moment.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 0644;
}

}  // namespace

SiblingTempFile::SiblingTempFile(std::string target) : m_target(std::move(target)) {
    namespace fs = std::filesystem;
    const fs::path file(m_target);
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = ErrnoText("cannot create a file in the folder");
        return;
    }
    ::close(fd);
    m_temp = std::move(temp);
}

SiblingTempFile::~SiblingTempFile() {
    if (!m_temp.empty() && !m_committed)
        ::unlink(m_temp.c_str());
}

bool SiblingTempFile::commit() {
    if (m_temp.empty())
        return false;
    const int fd = ::open(m_temp.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        m_error = ErrnoText("cannot reopen the written file");
        return false;
    }
    struct stat st {};
    const mode_t mode =
        ::stat(m_target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    bool ok = ::fchmod(fd, mode) == 0;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        m_error = ErrnoText("cannot flush the file to disk");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        m_error = ErrnoText("cannot close the file");
    }
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        ok = false;
        m_error = ErrnoText("cannot replace the file");
    }
    if (!ok)
        return false;
    m_committed = true;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(m_target).parent_path().empty()
                             ? fs::path(".")
                             : fs::path(m_target).parent_path();
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace vth
