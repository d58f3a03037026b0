// Request/reply round trips between CComm485 and the simulated node over a pty: rate, the
// latency from the write of a request to its reply handler, and the rate the line itself
// allows for the same frames.
//   link_bench [COUNT] [--baud N] [--turnaround MS]   (2000, 115200, 1; --baud 0: unpaced)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchOptions.h"
#include "SimServer.h"
#include "WireReport.h"
#include "common/Notifier.h"
#include "common/SysSettings.h"
#include "link/CComm485.h"

using Clock = std::chrono::steady_clock;

namespace {

struct RoundTrips {
    std::vector<Clock::time_point> writes, replies;
    bool complete = false;
};

// Everything this benchmark asks of the link.
RoundTrips measure(const std::string& port, uint32_t count) {
    vth::SysSettings settings;
    vth::PointTable points;  // no point has an ID, so the poller stays out of the way
    vth::NullNotifier notifier;
    vth::CComm485 link(settings, points, notifier);

    RoundTrips run;
    std::mutex m;
    std::condition_variable cv;
    run.writes.reserve(count);
    run.replies.reserve(count);
    link.setWriteObserver([&](const vth::Instruct&) {
        std::lock_guard l(m);
        run.writes.push_back(Clock::now());
    });
    link.setFrameHandler([&](const vth::RxInstruct&) {
        std::lock_guard l(m);
        run.replies.push_back(Clock::now());
        cv.notify_one();
    });
    link.Open(port);
    if (!link.isRunning())
        return run;
    for (uint32_t i = 0; i < count; ++i)
        link.ReadTempLimits(1);
    {
        std::unique_lock l(m);
        run.complete = cv.wait_for(l, std::chrono::minutes(10),
                                   [&] { return run.replies.size() >= count; });
    }
    link.Close();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = vth::parseBenchOptions(argc, argv, 2000, error);
    if (!options) {
        std::fprintf(stderr,
                     "link_bench: %s\nusage: link_bench [COUNT] [--baud N] [--turnaround MS]\n",
                     error.c_str());
        return 2;
    }
    vth::SimServerOptions simOptions;
    simOptions.baud = options->baud;
    simOptions.turnaround = options->turnaround;
    vth::SimServer sim(vth::NodeSim(1), simOptions);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.lastError().c_str());
        return 1;
    }
    const uint32_t count = options->count;
    const RoundTrips run = measure(sim.slavePath(), count);
    if (!run.complete || run.writes.empty()) {
        std::fprintf(stderr, "only %zu of %u replies\n", run.replies.size(), count);
        return 1;
    }
    // The simulator counts a reply just after writing it; let the last count land.
    for (int i = 0; i < 100 && sim.lineCounters().replies < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Nothing but the measured requests and their replies crossed the line.
    const vth::LineCounters crossed = sim.lineCounters();
    sim.stop();

    const std::chrono::duration<double> span = run.replies.back() - run.writes.front();
    std::vector<double> lat;
    for (std::size_t i = 0; i < run.replies.size() && i < run.writes.size(); ++i)
        lat.push_back(
            std::chrono::duration<double, std::milli>(run.replies[i] - run.writes[i]).count());
    std::sort(lat.begin(), lat.end());
    std::printf("round trips: %u in %.3f s = %.0f per second\n", count, span.count(),
                count / span.count());
    std::printf("latency write->handler: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                lat[lat.size() / 2], lat[lat.size() * 99 / 100], lat.back());
    std::printf("%s\n", vth::wireReport(count, "round trips", crossed, span, options->baud,
                                        options->turnaround)
                            .c_str());
    return 0;
}
