// History collection rate: the simulated node holds N records; the program collects them
// into the main and the backup database with durable commits, while the poller keeps
// asking for live values. Next to the measured rate, the rate the line itself allows for
// every frame that crossed it meanwhile. Runs in a fresh temporary working directory.
// With --db-url the main database is that PostgreSQL database (it must hold none of the
// program's tables; the run drops the ones it made), the backup stays the local file.
//   history_bench [COUNT] [--baud N] [--turnaround MS] [--db-url URI]
//   (10000, 115200, 1; --baud 0: unpaced)
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "BenchDatabase.h"
#include "BenchOptions.h"
#include "SimServer.h"
#include "WireReport.h"
#include "link/Recorder.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Collection {
    uint32_t done = 0;
    Clock::time_point start, first, last;  // identification asked, first and last record
    vth::LineCounters atFirst, atLast;
};

// Everything this benchmark asks of the program: start-up, identification, and the
// collection's progress reports.
Collection collect(vth::SimServer& sim, uint32_t count) {
    vth::NullNotifier notifier;
    vth::Recorder app(notifier);
    app.settings().CommPort = sim.slavePath();
    app.settings().ClearAfterSync = 0;
    app.PrepareDatabases();
    app.LoadPoints();

    Collection c;
    std::mutex m;
    std::condition_variable cv;
    app.replies().setSyncProgress([&](uint32_t n, uint32_t) {
        const vth::LineCounters now = sim.lineCounters();
        std::lock_guard l(m);
        c.last = Clock::now();
        c.atLast = now;
        if (c.done == 0) {
            c.first = c.last;
            c.atFirst = now;
        }
        c.done = n;
        cv.notify_one();
    });
    c.start = Clock::now();
    app.OpenLink();
    app.link().RequestNodeId();
    {
        std::unique_lock l(m);
        cv.wait_for(l, std::chrono::minutes(30), [&] { return c.done >= count; });
    }
    app.Shutdown();
    std::lock_guard l(m);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = vth::parseBenchOptions(argc, argv, 10000, error, true);
    if (!options) {
        std::fprintf(stderr,
                     "history_bench: %s\nusage: history_bench [COUNT] [--baud N] "
                     "[--turnaround MS] [--db-url URI]\n",
                     error.c_str());
        return 2;
    }
    const uint32_t count = options->count;
    char tmpl[] = "/tmp/vth-history-bench-XXXXXX";
    if (!::mkdtemp(tmpl))
        return 1;
    const std::filesystem::path dir = tmpl;
    std::filesystem::current_path(dir);
    ::setenv("VORN_BACKUP_ROOT", (dir / "backup").c_str(), 1);
    vth::BenchDatabase database(options->dbUrl);
    if (!database.create(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir);
        return 1;
    }
    vth::SimServerOptions simOptions;
    simOptions.baud = options->baud;
    simOptions.turnaround = options->turnaround;
    vth::SimServer sim(vth::NodeSim(1), simOptions);
    sim.withNode([&](vth::NodeSim& n) { n.generateLog(count); });
    if (!sim.start())
        return 1;

    const Collection c = collect(sim, count);
    sim.stop();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    if (c.done < 2) {
        std::fprintf(stderr, "collected %u of %u records\n", c.done, count);
        return 1;
    }

    const std::chrono::duration<double> total = c.last - c.start;
    const std::chrono::duration<double> span = c.last - c.first;
    const uint32_t measured = c.done - 1;  // the records after the first one
    std::printf("collected %u of %u records in %.2f s (from identification), %.0f records/s\n",
                c.done, count, total.count(), measured / span.count());
    std::printf("%s\n", vth::wireReport(measured, "records", c.atLast - c.atFirst, span,
                                        options->baud, options->turnaround)
                            .c_str());
    if (database.isServer())
        std::printf("main database %s (server's own %s), main insert+position in one "
                    "transaction committed while the next request is on the line, then the "
                    "backup copy in the local file (journal WAL, synchronous FULL)\n",
                    database.shownName().c_str(), database.serverDurability().c_str());
    else
        std::printf("journal WAL, synchronous FULL, main insert+position in one transaction "
                    "committed while the next request is on the line, then the backup copy\n");
    return c.done >= count ? 0 : 1;
}
