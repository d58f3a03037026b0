#include "SimLine.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vth {

namespace {

void makeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return;  // not a terminal (a FIFO in a test): nothing to set
    ::cfmakeraw(&tio);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    ::tcsetattr(fd, TCSANOW, &tio);
}

std::string errorText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

std::string SimLine::open(const std::string& devicePath, const std::string& linkPath) {
    m_linkPath = linkPath;
    if (!devicePath.empty()) {
        const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errorText(devicePath);
        makeRaw(fd);
        m_fd = fd;
        m_slavePath = devicePath;
    } else {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0) {
            std::string error = errorText("cannot create a pseudo-terminal");
            if (master >= 0)
                ::close(master);
            return error;
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0) {
            std::string error = errorText(name);
            ::close(master);
            return error;
        }
        // Raw before any client opens: a cooked slave would echo our replies back to us
        // and translate line ends.
        makeRaw(slave);
        makeRaw(master);
        m_fd = master;
        m_keepSlaveFd = slave;
        m_slavePath = name;
    }
    std::string error = pointLink();
    if (!error.empty())
        closeFds();
    return error;
}

void SimLine::close() {
    if (m_fd < 0)
        return;
    closeFds();
    if (m_linkPath.empty())
        return;
    char target[512];
    const ssize_t n = ::readlink(m_linkPath.c_str(), target, sizeof target - 1);
    if (n < 0)
        return;
    target[n] = '\0';
    // Someone else's link by the same name is left alone.
    if (m_slavePath == target)
        ::unlink(m_linkPath.c_str());
}

void SimLine::closeFds() {
    // The master first, so the client sees the hang-up of a pulled device.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_keepSlaveFd >= 0)
        ::close(m_keepSlaveFd);
    m_fd = -1;
    m_keepSlaveFd = -1;
}

std::string SimLine::pointLink() {
    if (m_linkPath.empty())
        return {};
    // Made aside and renamed over the old one, so the name never points nowhere while
    // it is being re-pointed.
    const std::string tmp = m_linkPath + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(m_slavePath.c_str(), tmp.c_str()) != 0 ||
        ::rename(tmp.c_str(), m_linkPath.c_str()) != 0) {
        std::string error = errorText(m_linkPath);
        ::unlink(tmp.c_str());
        return error;
    }
    return {};
}

}  // namespace vth
