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
    m_lastError = m_line.open(m_options.devicePath, m_options.linkPath);
    if (!m_lastError.empty())
        return false;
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
    m_line.close();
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
    return m_line.slavePath();
}

std::string ModemSimServer::lastError() const {
    std::lock_guard lock(m_ctl);
    return m_lastError;
}

void ModemSimServer::run() {
    std::array<char, 512> buf;
    while (!m_stop.load()) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_line.fd(), POLLIN, 0}};
        const int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN)
            continue;  // only stop() wakes us
        const ssize_t n = (fds[1].revents & POLLIN) ? ::read(m_line.fd(), buf.data(), buf.size()) : -1;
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
    return writeAllWithin(m_line.fd(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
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
