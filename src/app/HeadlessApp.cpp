#include "app/HeadlessApp.h"

#include <signal.h>
#include <time.h>

#include <cstdio>

#include "app/ConsoleNotifier.h"
#include "app/SysSettings.h"
#include "link/CComm485.h"
#include "link/NodeReplies.h"
#include "link/PointTable.h"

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
    auto settings = std::make_unique<SysSettings>();
    LoadSysSettings(*settings, "./sys.ini");
    auto points = std::make_unique<PointTable>();
    for (int i = 0; i < kMaxPoints; ++i) {
        (*points)[static_cast<std::size_t>(i)].Id = static_cast<uint8_t>(i + 1);
        (*points)[static_cast<std::size_t>(i)].Name = "监测点" + std::to_string(i + 1);
    }
    ConsoleNotifier notifier(*points, m_out);
    notifier.printLine("start: " + settings->MonitorName + ", port " + settings->CommPort);

    CComm485 link(*settings, *points, notifier);
    NodeReplies replies(link, *points, *settings, notifier);
    replies.attach();
    link.Open(settings->CommPort);
    link.RequestNodeId();

    waitForEnd(m_stopRequested, waitForSignal);
    link.Close();
    notifier.printLine("stopped");
    return 0;
}

}  // namespace vth
