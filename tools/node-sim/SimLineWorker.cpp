#include "SimLineWorker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vth {

SimLineWorker::SimLineWorker(std::string devicePath, std::string linkPath)
    : m_devicePath(std::move(devicePath)), m_linkPath(std::move(linkPath)) {
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

SimLineWorker::~SimLineWorker() {
    stop();  // the subclass has stopped already; this only finds the line closed
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool SimLineWorker::start() {
    std::lock_guard lock(m_ctl);
    if (m_running)
        return true;
    if (m_wakeFd < 0) {
        m_lastError = "no eventfd for the worker";
        return false;
    }
    m_lastError = m_line.open(m_devicePath, m_linkPath);
    if (!m_lastError.empty())
        return false;
    m_stop.store(false);
    m_worker = std::thread([this] { serve(); });
    m_running = true;
    return true;
}

void SimLineWorker::stop() {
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

bool SimLineWorker::isRunning() const {
    std::lock_guard lock(m_ctl);
    return m_running;
}

bool SimLineWorker::unplug() {
    if (!isRunning())
        return false;
    stop();
    return true;
}

bool SimLineWorker::replug() {
    if (isRunning())
        return false;
    return start();
}

std::string SimLineWorker::slavePath() const {
    std::lock_guard lock(m_ctl);
    return m_line.slavePath();
}

std::string SimLineWorker::lastError() const {
    std::lock_guard lock(m_ctl);
    return m_lastError;
}

std::optional<short> SimLineWorker::waitForLine(int timeoutMs) {
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_line.fd(), POLLIN, 0}};
        const int rc = ::poll(fds, 2, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0 || (fds[0].revents & POLLIN))
            return std::nullopt;  // only stop() wakes us
        return fds[1].revents;
    }
}

bool SimLineWorker::sleepUntil(Clock::time_point deadline) {
    while (!m_stop.load()) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left - secs);
        const timespec ts{static_cast<time_t>(secs.count()), static_cast<long>(nanos.count())};
        pollfd p{m_wakeFd, POLLIN, 0};
        if (::ppoll(&p, 1, &ts, nullptr) > 0)
            return false;  // woken: stop was asked
    }
    return false;
}

bool SimLineWorker::withOpenLine(const std::function<bool()>& fn) {
    std::lock_guard lock(m_ctl);
    if (!m_running)
        return false;
    return fn();
}

}  // namespace vth
