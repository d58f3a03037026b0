#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/HeadlessApp.h"
#ifdef VTH_WITH_UI
#include "app/WindowedApp.h"
#endif

namespace {

void usage() {
    std::puts(
        "Usage: vorn-th-recorder [--headless] [--version]\n"
#ifdef VTH_WITH_UI
        "  Runs in the current working directory (sys.ini, THDataBase.mdb, ...), with its\n"
        "  windows unless --headless is given.\n"
#else
        "  Runs in the current working directory (sys.ini, THDataBase.mdb, ...); this build\n"
        "  has no windows and always runs headless.\n"
#endif
        "  --headless  no windows: status lines and messages on standard error");
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--version") {
            std::puts("vorn-th-recorder 0.1.0");
            return 0;
        }
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        }
        if (a == "--headless") {
            headless = true;
            continue;
        }
        std::fprintf(stderr, "unknown option: %s\n", argv[i]);
        usage();
        return 2;
    }
#ifdef VTH_WITH_UI
    if (!headless)
        return vth::RunWindowed(argc, argv);
#else
    (void)headless;
#endif
    // Block the end signals before any thread starts so only the main thread takes them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    vth::HeadlessApp app;
    return app.run();
}
