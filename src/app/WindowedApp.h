#pragma once

namespace vth {

// The program with its windows: clock check, then the main window until it is closed.
int RunWindowed(int argc, char** argv);

// How the windowed run ends for a restart: the event loop returns once the current event
// is handled.
void QuitEventLoopSoon();

}  // namespace vth
