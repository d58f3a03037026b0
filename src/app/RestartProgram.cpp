#include "app/RestartProgram.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "common/Notifier.h"
#include "db/DbHandleKeeper.h"

namespace vth {

namespace {

struct RestartState {
    std::mutex mutex;
    std::function<void()> endRun;
    std::optional<RestartPlan> pending;
};

RestartState& state() {
    static RestartState s;
    return s;
}

// The command line as the kernel keeps it: arguments Qt takes out of argv stay here.
std::vector<std::string> ownArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return args;
}

// Every descriptor above the standard three is closed by the exec: a port or database
// file still held would be held twice by the new image.
void closeOnExecAbove2() {
#ifdef CLOSE_RANGE_CLOEXEC
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (fd > 2 && fd != own) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0)
                ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
    ::closedir(dir);
}

}  // namespace

void SetRunEnder(std::function<void()> endRun) {
    std::lock_guard lock(state().mutex);
    state().endRun = std::move(endRun);
}

void RestartProgram(Notifier& notifier) {
    notifier.showMessage(kRestartNoticeText, kRestartNoticeCaption);
    RequestRestart();
}

void RequestRestart() {
    RestartPlan plan;
    plan.program = "/proc/self/exe";
    plan.args = ownArguments();
    std::error_code ec;
    plan.workingDir = std::filesystem::current_path(ec).string();
    std::function<void()> endRun;
    {
        std::lock_guard lock(state().mutex);
        state().pending = std::move(plan);
        endRun = state().endRun;
    }
    if (endRun)
        endRun();
}

std::optional<RestartPlan> PendingRestart() {
    std::lock_guard lock(state().mutex);
    return state().pending;
}

void ClearPendingRestart() {
    std::lock_guard lock(state().mutex);
    state().pending.reset();
}

void ExecImage(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
}

int ReplaceProcess(const RestartPlan& plan, const ProcessImage& exec) {
    CloseIdleDbHandles();
    closeOnExecAbove2();
    std::vector<std::string> args = plan.args;
    if (args.empty())
        args.push_back(plan.program);
    if (!plan.workingDir.empty() && ::chdir(plan.workingDir.c_str()) != 0) {
        std::fprintf(stderr, "restart: cannot enter %s: %s\n", plan.workingDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::fflush(nullptr);
    exec(plan.program, args);
    std::fprintf(stderr, "restart: cannot run %s: %s\n", plan.program.c_str(),
                 std::strerror(errno));
    return 1;
}

}  // namespace vth
