#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vth {

// Command line shared by the benchmarks: [COUNT] [--baud N] [--turnaround MS]
// [--db-url URI].
struct BenchOptions {
    uint32_t count = 0;
    uint32_t baud = 115200;  // 0: the simulator does not pace the line
    std::chrono::microseconds turnaround{1000};
    std::string dbUrl;  // empty: the main database is the SQLite file
};

// `--db-url` is an option only for a benchmark that has a database (`acceptDbUrl`).
std::optional<BenchOptions> parseBenchOptions(int argc, char** argv, uint32_t defaultCount,
                                              std::string& error, bool acceptDbUrl = false);

}  // namespace vth
