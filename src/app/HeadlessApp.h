#pragma once

#include <cstdio>

namespace vth {

// The program without windows: settings, link, identification, polling; every message and
// live reading printed as a line. Returns when a SIGINT/SIGTERM arrives, or a SIGHUP, which
// asks for a restart (PendingRestart); the caller blocks them before any thread starts.
class HeadlessApp {
public:
    explicit HeadlessApp(std::FILE* out = stderr) : m_out(out) {}
    int run();

private:
    std::FILE* m_out;
};

}  // namespace vth
