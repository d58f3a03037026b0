#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/HeadlessApp.h"
#include "app/RestartProgram.h"
#include "app/WorkDir.h"
#ifdef VTH_WITH_UI
#include "app/WindowedApp.h"
#endif

namespace {

void usage() {
    std::puts(
        "Usage: vorn-th-recorder [--headless] [--workdir DIR] [--help] [--version]\n"
#ifdef VTH_WITH_UI
        "  Records temperature and humidity from the nodes on the RS-485 bus, with its\n"
        "  windows unless --headless is given.\n"
#else
        "  Records temperature and humidity from the nodes on the RS-485 bus; this build\n"
        "  has no windows and always runs headless.\n"
#endif
        "  Working directory (sys.ini, THDataBase.mdb, pictures, tones): DIR when given,\n"
        "  else the current directory when it holds sys.ini or THDataBase.mdb, else\n"
        "  ~/.local/share/vorn-th-recorder (made from the shipped files at first start).\n"
        "  --headless     no windows: status lines and messages on standard error;\n"
        "                 SIGINT/SIGTERM end it, SIGHUP restarts it\n"
        "  --workdir DIR  run in DIR\n"
        "  --help         this text\n"
        "  --version      program version");
}

// Enters the working directory; false with a line on standard error when it cannot.
bool enterWorkDir(const std::optional<std::string>& requested, const char* program) {
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    const std::string userDir = vth::UserDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    const std::string dir = vth::ChooseWorkDir(requested, cwd, userDir);
    if (dir == cwd && !requested)
        return true;  // as it always was: nothing made, nothing copied
    std::string error;
    const std::string shared =
        vth::SharedDataDir(program, "/usr/share/vorn-th-recorder");
    if (!vth::PrepareWorkDir(dir, shared, error) || ::chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "vorn-th-recorder: working directory %s: %s\n", dir.c_str(),
                     error.empty() ? std::strerror(errno) : error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    std::optional<std::string> workDir;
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
        if (a == "--workdir" || a.rfind("--workdir=", 0) == 0) {
            if (a == "--workdir" && i + 1 >= argc) {
                std::fprintf(stderr, "--workdir needs a directory\n");
                return 2;
            }
            workDir = a == "--workdir" ? std::string(argv[++i]) : a.substr(10);
            if (workDir->empty()) {
                std::fprintf(stderr, "--workdir needs a directory\n");
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "unknown option: %s\n", argv[i]);
        usage();
        return 2;
    }
    // A restart starts where this process was started, so every choice is made again alike.
    std::error_code ec;
    const std::string launchDir = std::filesystem::current_path(ec).string();
    if (!enterWorkDir(workDir, "/proc/self/exe"))
        return 1;
    int status = 0;
#ifdef VTH_WITH_UI
    if (!headless)
        status = vth::RunWindowed(argc, argv);
#else
    headless = true;  // this build has no windows
#endif
    if (headless) {
        // Block the end signals before any thread starts so only the main thread takes them.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        vth::HeadlessApp app;
        status = app.run();
    }
    // The run has closed the link and the database; the new image starts clean.
    if (auto plan = vth::PendingRestart()) {
        plan->workingDir = launchDir;
        return vth::ReplaceProcess(*plan);
    }
    return status;
}
