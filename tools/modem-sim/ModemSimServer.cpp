#include "ModemSimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "link/WriteAll.h"

namespace vth {

namespace {

constexpr int kWriteBudgetMs = 1000;

void makeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return;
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

ModemSimServer::ModemSimServer(ModemSimServerOptions options) : m_options(std::move(options)) {
    m_sim.setRefusal(m_options.refusal);
    m_silent.store(m_options.silent);
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

ModemSimServer::~ModemSimServer() {
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool ModemSimServer::start() {
    std::lock_guard lock(m_ctl);
    if (m_running)
        return true;
    if (m_wakeFd < 0) {
        m_lastError = "no eventfd for the worker";
        return false;
    }
    if (!openLine())
        return false;
    pointLink();
    if (!m_lastError.empty()) {
        closeLine();
        return false;
    }
    m_stop.store(false);
    m_worker = std::thread([this] { run(); });
    m_running = true;
    return true;
}

void ModemSimServer::stop() {
    std::lock_guard lock(m_ctl);
    if (!m_running)
        return;
    m_stop.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] auto w = ::write(m_wakeFd, &one, sizeof one);
    m_worker.join();
    uint64_t v;
    [[maybe_unused]] auto r = ::read(m_wakeFd, &v, sizeof v);
    closeLine();
    removeLink();
    m_running = false;
}

bool ModemSimServer::isRunning() const {
    std::lock_guard lock(m_ctl);
    return m_running;
}

bool ModemSimServer::vanish() {
    if (!isRunning())
        return false;
    stop();
    return true;
}

bool ModemSimServer::reappear() {
    if (isRunning())
        return false;
    return start();
}

std::string ModemSimServer::slavePath() const {
    std::lock_guard lock(m_ctl);
    return m_slavePath;
}

std::string ModemSimServer::lastError() const {
    std::lock_guard lock(m_ctl);
    return m_lastError;
}

bool ModemSimServer::openLine() {
    m_lastError.clear();
    if (!m_options.devicePath.empty()) {
        const int fd =
            ::open(m_options.devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            m_lastError = errorText(m_options.devicePath);
            return false;
        }
        makeRaw(fd);
        m_lineFd = fd;
        m_slavePath = m_options.devicePath;
        return true;
    }
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        m_lastError = errorText("cannot create a pseudo-terminal");
        if (master >= 0)
            ::close(master);
        return false;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        m_lastError = errorText(name);
        ::close(master);
        return false;
    }
    // Raw before any client opens: a cooked slave would echo and translate line ends.
    makeRaw(slave);
    makeRaw(master);
    m_lineFd = master;
    m_keepSlaveFd = slave;
    m_slavePath = name;
    return true;
}

void ModemSimServer::closeLine() {
    // The master first, so the client sees the hang-up of a pulled modem.
    if (m_lineFd >= 0)
        ::close(m_lineFd);
    if (m_keepSlaveFd >= 0)
        ::close(m_keepSlaveFd);
    m_lineFd = -1;
    m_keepSlaveFd = -1;
}

void ModemSimServer::pointLink() {
    if (m_options.linkPath.empty())
        return;
    const std::string tmp = m_options.linkPath + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(m_slavePath.c_str(), tmp.c_str()) != 0 ||
        ::rename(tmp.c_str(), m_options.linkPath.c_str()) != 0) {
        m_lastError = errorText(m_options.linkPath);
        ::unlink(tmp.c_str());
    }
}

void ModemSimServer::removeLink() {
    if (m_options.linkPath.empty())
        return;
    char target[512];
    const ssize_t n = ::readlink(m_options.linkPath.c_str(), target, sizeof target - 1);
    if (n < 0)
        return;
    target[n] = '\0';
    if (m_slavePath == target)
        ::unlink(m_options.linkPath.c_str());
}

void ModemSimServer::run() {
    std::array<char, 512> buf;
    while (!m_stop.load()) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_lineFd, POLLIN, 0}};
        const int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN)
            continue;  // only stop() wakes us
        const ssize_t n = (fds[1].revents & POLLIN) ? ::read(m_lineFd, buf.data(), buf.size()) : -1;
        if (n <= 0) {
            // No client on the slave (or a device gone): wait for stop or a client.
            pollfd p{m_wakeFd, POLLIN, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        if (m_silent.load())
            continue;
        std::string answer;
        std::vector<ReceivedSms> complete;
        {
            std::lock_guard lock(m_simMutex);
            const std::size_t before = m_sim.messages().size();
            answer = m_sim.feed({buf.data(), static_cast<std::size_t>(n)});
            const auto& all = m_sim.messages();
            complete.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
            for (const ReceivedSms& sms : complete)
                if (m_sink)
                    m_sink(sms);
        }
        m_simChanged.notify_all();
        if (!answer.empty())
            writeAll(answer);
    }
}

bool ModemSimServer::writeAll(const std::string& bytes) {
    return writeAllWithin(m_lineFd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                          std::chrono::milliseconds(kWriteBudgetMs));
}

void ModemSimServer::setMessageSink(MessageSink sink) {
    std::lock_guard lock(m_simMutex);
    m_sink = std::move(sink);
}

void ModemSimServer::setRefusal(std::optional<int> cmsError) {
    std::lock_guard lock(m_simMutex);
    m_sim.setRefusal(cmsError);
}

std::vector<ReceivedSms> ModemSimServer::messages() const {
    std::lock_guard lock(m_simMutex);
    return m_sim.messages();
}

std::vector<std::string> ModemSimServer::commands() const {
    std::lock_guard lock(m_simMutex);
    return m_sim.commands();
}

std::size_t ModemSimServer::pduCount() const {
    std::lock_guard lock(m_simMutex);
    return m_sim.parts().size();
}

bool ModemSimServer::waitForMessages(std::size_t count, int timeoutMs) const {
    return waitFor([count](const ModemSim& s) { return s.messages().size() >= count; }, timeoutMs);
}

bool ModemSimServer::waitFor(const std::function<bool(const ModemSim&)>& pred,
                             int timeoutMs) const {
    std::unique_lock lock(m_simMutex);
    return m_simChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return pred(m_sim); });
}

}  // namespace vth
