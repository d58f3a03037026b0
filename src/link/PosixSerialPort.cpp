#include "link/PosixSerialPort.h"

#include "link/WriteAll.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace vth {

std::string portDevicePath(const std::string& name) {
    if (!name.empty() && name[0] == '/')
        return name;
    if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
        (name[2] == 'M' || name[2] == 'm')) {
        int n = 0;
        for (std::size_t i = 3; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9' || n > 1000)
                return {};
            n = n * 10 + (name[i] - '0');
        }
        if (n >= 1)
            return "/dev/ttyS" + std::to_string(n - 1);
    }
    return {};
}

PosixSerialPort::PosixSerialPort() { m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

PosixSerialPort::~PosixSerialPort() {
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool PosixSerialPort::open(const std::string& portName) {
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    const std::string path = portDevicePath(portName);
    if (path.empty()) {
        m_lastError = "no device for port name '" + portName + "'";
        return false;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_lastError = path + ": " + std::strerror(errno);
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        m_lastError = path + ": not a serial device (" + std::strerror(errno) + ")";
        ::close(fd);
        return false;
    }
    // The bus has one master: keep other programs off the port while we own it.
    ::ioctl(fd, TIOCEXCL);
    m_saved = tio;
    m_haveSaved = true;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    // A line left at the wrong speed would look like a silent node: refuse the port.
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        m_lastError = path + ": cannot set 115200 8N1 (" + std::strerror(errno) + ")";
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        m_haveSaved = false;
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    m_lastError.clear();
    return true;
}

void PosixSerialPort::close() {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return;
    if (m_haveSaved)
        ::tcsetattr(m_fd, TCSANOW, &m_saved);
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    m_haveSaved = false;
}

bool PosixSerialPort::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

SerialPort::Wait PosixSerialPort::waitReadable(int timeoutMs) {
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_fd;
    }
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
    const nfds_t n = fd >= 0 ? 2 : 1;
    int rc;
    do {
        rc = ::poll(fds, n, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return Wait::Error;
    if (fds[0].revents & POLLIN) {
        uint64_t v;
        [[maybe_unused]] auto r = ::read(m_wakeFd, &v, sizeof v);
        return Wait::Woken;
    }
    if (rc == 0 || n == 1)
        return Wait::Timeout;
    // A pulled adapter (or a closed pty master) reports POLLIN together with the hang-up
    // and then reads 0 bytes for ever: the hang-up has to win.
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
        return Wait::Error;
    if (fds[1].revents & POLLIN)
        return Wait::Readable;
    return Wait::Timeout;
}

long PosixSerialPort::read(uint8_t* buf, std::size_t max) {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t r = ::read(m_fd, buf, max);
        if (r > 0)
            return static_cast<long>(r);
        if (r == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

bool PosixSerialPort::write(const uint8_t* data, std::size_t len) {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return false;
    // Same budget as the driver time-outs of the original port set-up: 500 ms plus
    // 100 ms per byte.
    return writeAllWithin(m_fd, data, len, std::chrono::milliseconds(500 + 100 * len));
}

void PosixSerialPort::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(m_wakeFd, &one, sizeof one);
}

std::string PosixSerialPort::lastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

}  // namespace vth
