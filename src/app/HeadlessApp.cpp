#include "app/HeadlessApp.h"

#include <signal.h>
#include <time.h>

#include <cstdio>

#include "app/ConsoleNotifier.h"
#include "app/Recorder.h"
#include "app/SyncRateMeter.h"

namespace vth {

namespace {
// Waits for SIGINT/SIGTERM (blocked by the caller) or stop(); checks the flag every 100 ms.
void waitForEnd(const std::atomic<bool>& stop, bool signals) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    const timespec tick{0, 100'000'000};
    while (!stop) {
        if (!signals) {
            nanosleep(&tick, nullptr);
            continue;
        }
        if (sigtimedwait(&set, nullptr, &tick) > 0)
            return;
    }
}
}  // namespace

int HeadlessApp::run(bool waitForSignal) {
    if (!Recorder::ClockIsValid(std::time(nullptr))) {
        std::fprintf(m_out, "%s: %s\n", Recorder::kClockErrorCaption, Recorder::kClockErrorText);
        return 1;
    }
    ConsoleNotifier notifier(m_out);
    Recorder app(notifier);
    notifier.attach(app.points());
    app.LoadSettings();
    notifier.printLine("start: " + app.settings().MonitorName + ", port " +
                       app.settings().CommPort);
    SyncRateMeter meter;
    app.replies().setSyncProgress([&](uint32_t done, uint32_t total) {
        if (auto line = meter.update(done, total))
            notifier.printLine(*line);
    });
    app.PrepareDatabases();
    app.OpenLink();
    app.LoadPoints();
    app.link().RequestNodeId();

    waitForEnd(m_stopRequested, waitForSignal);
    app.Shutdown();
    notifier.printLine("stopped");
    return 0;
}

}  // namespace vth
