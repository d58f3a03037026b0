#pragma once

#include <string>

namespace vth {

// The simulator's end of a serial line: a given device opened raw, or a new pseudo-terminal
// whose slave the client opens, with an optional symlink naming it.
class SimLine {
public:
    SimLine() = default;
    ~SimLine() { close(); }
    SimLine(const SimLine&) = delete;
    SimLine& operator=(const SimLine&) = delete;

    // An empty devicePath makes a pseudo-terminal; an empty linkPath makes no link.
    // The error text, or empty when the line is open.
    std::string open(const std::string& devicePath, const std::string& linkPath);
    // Also removes the link while it still points at this line.
    void close();

    int fd() const { return m_fd; }  // pty master or the device
    const std::string& slavePath() const { return m_slavePath; }

private:
    void closeFds();
    std::string pointLink();

    int m_fd = -1;
    int m_keepSlaveFd = -1;  // keeps the pty from hanging up while the client reopens
    std::string m_slavePath;
    std::string m_linkPath;
};

}  // namespace vth
