#pragma once

#include <atomic>
#include <cstdio>

namespace vth {

// The program without windows: settings, link, identification, polling; every message and
// live reading printed as a line. Returns when stop() is called or a blocked SIGINT/SIGTERM
// arrives (the caller blocks them before any thread starts).
class HeadlessApp {
public:
    explicit HeadlessApp(std::FILE* out = stderr) : m_out(out) {}
    int run(bool waitForSignal = true);
    void stop() { m_stopRequested = true; }

private:
    std::FILE* m_out;
    std::atomic<bool> m_stopRequested{false};
};

}  // namespace vth
