#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vth {

// Command line of vorn-node-sim.
struct SimOptions {
    std::string devicePath;  // --device: answer on this device instead of a new pty
    std::string linkPath;    // --link: symlink kept pointing at the pty slave
    uint8_t id = 1;
    std::optional<uint16_t> hostCode;  // answer only requests with this host code
    std::size_t records = 0;
    std::size_t invalidEvery = 0;
    uint32_t baud = 0;                        // 0: bytes pass as fast as the pty takes them
    std::chrono::microseconds turnaround{0};  // --turnaround or --delay-ms
    uint32_t intervalS = 300;
    bool silent = false;
    bool refuseWrites = false;
    bool corrupt = false;
    bool version = false;
    bool help = false;
};

// args without the program name; nullopt with `error` set when a flag or value is wrong.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error);

// The values of --baud and --turnaround, also taken by the benchmarks. A baud rate is
// 0..kMaxBaud; a turnaround is milliseconds with an optional fraction ("1", "0.5"), up to
// kMaxTurnaroundMs, kept to the microsecond.
inline constexpr uint32_t kMaxBaud = 4'000'000;
inline constexpr int kMaxTurnaroundMs = 600'000;
std::optional<uint32_t> parseBaud(const std::string& text);
std::optional<std::chrono::microseconds> parseTurnaround(const std::string& text);

extern const char* const kSimUsage;

}  // namespace vth
