#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vth {

// Command line shared by the benchmarks: [COUNT] [--baud N] [--turnaround MS].
struct BenchOptions {
    uint32_t count = 0;
    uint32_t baud = 115200;  // 0: the simulator does not pace the line
    std::chrono::microseconds turnaround{1000};
};

std::optional<BenchOptions> parseBenchOptions(int argc, char** argv, uint32_t defaultCount,
                                              std::string& error);

}  // namespace vth
