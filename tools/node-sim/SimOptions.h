#pragma once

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
    int delayMs = 0;
    uint32_t intervalS = 300;
    bool silent = false;
    bool refuseWrites = false;
    bool corrupt = false;
    bool version = false;
    bool help = false;
};

// args without the program name; nullopt with `error` set when a flag or value is wrong.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kSimUsage;

}  // namespace vth
