#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vth {

class Notifier;

inline constexpr const char* kRestartNoticeText = "通信端口改变，程序将自动重启！";
inline constexpr const char* kRestartNoticeCaption = "注意！";

// A fresh start of this program: the same executable and arguments, in the working
// directory it had when the restart was asked for.
struct RestartPlan {
    std::string program;            // "/proc/self/exe": this image, even if renamed since
    std::vector<std::string> args;  // argv as started, argv[0] included
    std::string workingDir;
};

// How the running mode ends its run early: the windows post a quit to their event loop,
// headless mode wakes its signal wait. Empty when nothing runs (tests).
void SetRunEnder(std::function<void()> endRun);

// After a change of serial port, on the window thread: tells the operator (returns when
// the notice is closed), notes the restart and ends the run. The run's own end closes the
// link and the database; main then replaces the process (ReplaceProcess). Nothing is
// executed here, so tests observe the request through PendingRestart.
void RestartProgram(Notifier& notifier);

// Notes a restart without a notice (headless mode's SIGHUP) and ends the run.
void RequestRestart();
// The restart asked for in this run, if any; Clear forgets it (tests).
std::optional<RestartPlan> PendingRestart();
void ClearPendingRestart();

// Runs `path` with `args` in place of this process; returns only when that failed.
using ProcessImage =
    std::function<void(const std::string& path, const std::vector<std::string>& args)>;
void ExecImage(const std::string& path, const std::vector<std::string>& args);

// Replaces this process by the plan: closes the idle database handles, keeps no
// descriptor but the standard three across the exec, enters the working directory and
// runs the image. Returns only when that failed: a line on standard error and the exit
// status to end with (the old process ends either way).
int ReplaceProcess(const RestartPlan& plan, const ProcessImage& exec = ExecImage);

}  // namespace vth
