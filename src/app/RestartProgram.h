#pragma once

#include <functional>
#include <string>

namespace vth {

class Notifier;

// Starts `program` without arguments in `workingDir` and does not wait for it.
using ProcessStarter =
    std::function<bool(const std::string& program, const std::string& workingDir)>;
bool StartDetachedProcess(const std::string& program, const std::string& workingDir);

// After a change of serial port: tells the operator, ends the event loop and starts this
// program anew in the same working directory. A failed start is not reported; this
// process ends either way.
void RestartProgram(Notifier& notifier, const ProcessStarter& start = StartDetachedProcess);

}  // namespace vth
