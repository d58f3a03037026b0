#include "app/HeadlessApp.h"

#include <signal.h>

#include <cstdio>
#include <ctime>

#include "app/ConsoleNotifier.h"
#include "link/Recorder.h"
#include "app/SyncRateMeter.h"

namespace vth {

namespace {
void waitForEndSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
}
}  // namespace

int HeadlessApp::run() {
    if (!Recorder::ClockIsValid(std::time(nullptr))) {
        std::fprintf(m_out, "%s: %s\n", Recorder::kClockErrorCaption, Recorder::kClockErrorText);
        return 1;
    }
    ConsoleNotifier notifier(m_out);
    Recorder app(notifier);
    notifier.attach(app.points());
    for (const std::string& warning : app.LoadSettings())
        notifier.printLine(warning);
    notifier.printLine("start: " + app.settings().MonitorName + ", port " +
                       app.settings().CommPort);
    SyncRateMeter meter;
    app.replies().setSyncProgress([&](uint32_t done, uint32_t total) {
        if (auto line = meter.update(done, total))
            notifier.printLine(*line);
    });
    // The message is printed already; a file that is no database is never written to.
    if (app.PrepareDatabases() == DbFilesStatus::MainInvalid)
        return 1;
    app.OpenLink();
    app.LoadPoints();
    app.link().RequestNodeId();

    waitForEndSignal();
    app.Shutdown();
    notifier.printLine("stopped");
    return 0;
}

}  // namespace vth
