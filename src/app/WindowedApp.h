#pragma once

namespace vth {

// The program with its windows: clock check, then the main window until it is closed.
int RunWindowed(int argc, char** argv);

}  // namespace vth
