#pragma once

#include <string>

namespace vth::test {

// A pseudo-terminal: the test holds the master, the code under test opens slavePath().
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int masterFd() const { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }
    // Closing the master is what an unplugged adapter looks like to the slave side.
    void closeMaster();

private:
    int m_master = -1;
    std::string m_slavePath;
};

}  // namespace vth::test
