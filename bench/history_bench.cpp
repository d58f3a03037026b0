// History collection rate: the simulated node with no reply delay holds N records; the
// program collects them into the main and the backup database with durable commits.
// Runs in a fresh temporary working directory.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "SimServer.h"
#include "link/Recorder.h"
#include "db/DbSchema.h"
#include "db/NodeStore.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const uint32_t count = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 10000;
    char tmpl[] = "/tmp/vth-history-bench-XXXXXX";
    if (!::mkdtemp(tmpl))
        return 1;
    const std::filesystem::path dir = tmpl;
    std::filesystem::current_path(dir);
    ::setenv("VORN_BACKUP_ROOT", (dir / "backup").c_str(), 1);
    std::string error;
    if (!vth::CreateDatabaseFile("./THDataBase.mdb",
                                 {{"普通用户", "a"}, {"管理员", "b"}, {"高级管理员", "c"}}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    vth::SimServer sim(vth::NodeSim(1));
    sim.withNode([&](vth::NodeSim& n) { n.generateLog(count); });
    if (!sim.start())
        return 1;

    vth::NullNotifier notifier;
    vth::Recorder app(notifier);
    app.settings().CommPort = sim.slavePath();
    app.settings().ClearAfterSync = 0;
    app.PrepareDatabases();
    app.LoadPoints();

    std::mutex m;
    std::condition_variable cv;
    Clock::time_point first{}, last{};
    uint32_t done = 0;
    app.replies().setSyncProgress([&](uint32_t n, uint32_t) {
        std::lock_guard l(m);
        if (first == Clock::time_point{})
            first = Clock::now();
        last = Clock::now();
        done = n;
        cv.notify_one();
    });
    const auto t0 = Clock::now();
    app.OpenLink();
    app.link().RequestNodeId();
    {
        std::unique_lock l(m);
        cv.wait_for(l, std::chrono::minutes(10), [&] { return done >= count; });
    }
    app.Shutdown();
    const double total = std::chrono::duration<double>(last - t0).count();
    const double rate = (done - 1) / std::chrono::duration<double>(last - first).count();
    std::printf("collected %u of %u records in %.2f s (from identification), %.0f records/s\n",
                done, count, total, rate);
    std::printf("journal WAL, synchronous FULL, main insert+position in one transaction, "
                "backup insert committed before it\n");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return done >= count ? 0 : 1;
}
