#include "app/HeadlessApp.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/ConsoleNotifier.h"
#include "app/RestartProgram.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "app/SyncRateMeter.h"

namespace vth {

namespace {
// The signal that ended the wait: SIGINT or SIGTERM end the program, SIGHUP restarts it.
int waitForEndSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    return sig;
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
    app.alarms().addListener(&notifier);  // alarm starts and ends as lines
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
    const DbFilesStatus files = app.PrepareDatabases();
    if (files == DbFilesStatus::MainInvalid)
        return 1;
    if (files == DbFilesStatus::MainMissing)
        // No window to offer one in: say how a station without a screen gets its database.
        notifier.printLine("no database: live values only; create it with "
                           "vorn-th-dbinit " +
                           std::filesystem::absolute(MainDbPath()).lexically_normal().string() +
                           " and restart");
    app.OpenLink();
    app.LoadPoints();
    app.link().RequestNodeId();

    // A restart asked for from any thread reaches the wait below as SIGHUP.
    SetRunEnder([] { ::kill(::getpid(), SIGHUP); });
    const bool restart = waitForEndSignal() == SIGHUP;
    SetRunEnder(nullptr);
    if (restart)
        RequestRestart();
    app.Shutdown();
    notifier.printLine("stopped");
    if (restart)
        notifier.printLine("restarting");
    return 0;
}

}  // namespace vth
