#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vth {

// Command line of vorn-modem-sim.
struct ModemSimOptions {
    std::string devicePath;      // --device: answer on this device instead of a new pty
    std::string linkPath;        // --link: symlink kept pointing at the pty slave
    std::string logPath;         // --log: received messages appended here (default stdout)
    std::optional<int> refusal;  // --refuse N: every message answered +CMS ERROR: N
    bool silent = false;
    bool version = false;
    bool help = false;
};

// args without the program name; nullopt with `error` set when a flag or value is wrong.
std::optional<ModemSimOptions> parseModemSimOptions(const std::vector<std::string>& args,
                                                    std::string& error);

// One log line for a received message: "SMS <number> <text>", line breaks in the text
// written as "\n" and backslashes doubled, so a line is a message.
std::string modemSimLogLine(const std::string& number, const std::string& text);

extern const char* const kModemSimUsage;

}  // namespace vth
