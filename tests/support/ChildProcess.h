#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vth::test {

// A program started by a test with its standard error captured line by line.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workDir = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads output until a line containing `text` appears at or after byte `from` of the
    // output; false on time-out or exit.
    bool waitForLine(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10),
                     std::size_t from = 0);
    const std::string& output() const { return m_output; }
    void signal(int sig);
    // Exit status, or -1 when it had not ended within the time-out (it is then killed).
    int wait(std::chrono::milliseconds timeout);

private:
    void readAvailable(int timeoutMs);

    pid_t m_pid = -1;
    int m_errFd = -1;
    std::string m_output;
    bool m_exited = false;
};

}  // namespace vth::test
