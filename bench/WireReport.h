#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "SimServer.h"

namespace vth {

// The rate the line itself allows for what crossed it during a measured span: every byte
// both ways at the baud rate plus one turnaround per reply. On an unpaced line the figure
// is worked out for 115200 baud, to show how far the software outruns a real bus.
// "wire-limited: X unit/s (line busy Y ms of Z ms), ratio R%", R = measured / wire-limited.
std::string wireReport(uint64_t items, const std::string& unit, const LineCounters& crossed,
                       std::chrono::duration<double> span, uint32_t baud,
                       std::chrono::microseconds turnaround);

}  // namespace vth
