// Request/reply round trips between CComm485 and the simulated node over a pty, with no
// reply delay: rate, and the latency from the write of a request to its reply handler.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "SimServer.h"
#include "common/Notifier.h"
#include "common/SysSettings.h"
#include "link/CComm485.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    vth::SimServer sim(vth::NodeSim(1));
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.lastError().c_str());
        return 1;
    }
    vth::SysSettings settings;
    vth::PointTable points;  // no point has an ID, so the poller stays out of the way
    vth::NullNotifier notifier;
    vth::CComm485 link(settings, points, notifier);

    std::mutex m;
    std::condition_variable cv;
    std::vector<Clock::time_point> writes, replies;
    writes.reserve(static_cast<std::size_t>(count));
    replies.reserve(static_cast<std::size_t>(count));
    link.setWriteObserver([&](const vth::Instruct&) {
        std::lock_guard l(m);
        writes.push_back(Clock::now());
    });
    link.setFrameHandler([&](const vth::RxInstruct&) {
        std::lock_guard l(m);
        replies.push_back(Clock::now());
        cv.notify_one();
    });
    link.Open(sim.slavePath());
    if (!link.isRunning())
        return 1;
    for (int i = 0; i < count; ++i)
        link.ReadTempLimits(1);
    {
        std::unique_lock l(m);
        if (!cv.wait_for(l, std::chrono::seconds(120),
                         [&] { return replies.size() >= static_cast<std::size_t>(count); })) {
            std::fprintf(stderr, "only %zu of %d replies\n", replies.size(), count);
            return 1;
        }
    }
    link.Close();
    const double secs = std::chrono::duration<double>(replies.back() - writes.front()).count();
    std::vector<double> lat;
    for (std::size_t i = 0; i < replies.size() && i < writes.size(); ++i)
        lat.push_back(std::chrono::duration<double, std::milli>(replies[i] - writes[i]).count());
    std::sort(lat.begin(), lat.end());
    std::printf("round trips: %d in %.3f s = %.0f per second\n", count, secs, count / secs);
    std::printf("latency write->handler: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                lat[lat.size() / 2], lat[lat.size() * 99 / 100], lat.back());
    return 0;
}
