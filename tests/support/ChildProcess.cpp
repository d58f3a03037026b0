#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace vth::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workDir) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        ::dup2(fds[1], 2);
        ::dup2(fds[1], 1);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        // The test runner may block signals; the child starts with a clean mask.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    m_errFd = fds[0];
}

ChildProcess::~ChildProcess() {
    if (!m_exited && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_errFd >= 0)
        ::close(m_errFd);
}

void ChildProcess::readAvailable(int timeoutMs) {
    pollfd p{m_errFd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[4096];
    const ssize_t n = ::read(m_errFd, buf, sizeof buf);
    if (n > 0)
        m_output.append(buf, static_cast<std::size_t>(n));
}

bool ChildProcess::waitForLine(const std::string& text, std::chrono::milliseconds timeout,
                               std::size_t from) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_output.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        readAvailable(20);
    }
    return true;
}

void ChildProcess::signal(int sig) { ::kill(m_pid, sig); }

int ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            readAvailable(0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > end)
            return -1;
        readAvailable(10);
    }
}

}  // namespace vth::test
