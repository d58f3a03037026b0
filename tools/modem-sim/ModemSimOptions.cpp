#include "ModemSimOptions.h"

#include <charconv>

namespace vth {

const char* const kModemSimUsage =
    "usage: vorn-modem-sim [--device PATH | --link PATH] [--log FILE] [--refuse N]\n"
    "                      [--silent] [--version] [--help]\n"
    "Acts as a GSM modem taking text messages in PDU mode (AT, ATE0, AT+CMGF=0, AT+CSCS,\n"
    "AT+CMGS). Without --device it opens a new pseudo-terminal and prints\n"
    "\"PTY <slave path>\"; --link also keeps a symlink PATH pointing at it.\n"
    "Every message received (long ones joined) is written as one line\n"
    "\"SMS <number> <text>\". SIGINT or SIGTERM end it; SIGUSR1 makes the modem vanish\n"
    "(the line closes) and come back at the next SIGUSR1.\n"
    "  --log FILE   append the message lines to FILE instead of standard output\n"
    "  --refuse N   answer every message with +CMS ERROR: N (0..65535)\n"
    "  --silent     receive but never answer\n";

std::optional<ModemSimOptions> parseModemSimOptions(const std::vector<std::string>& args,
                                                    std::string& error) {
    ModemSimOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--silent") {
            o.silent = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a != "--device" && a != "--link" && a != "--log" && a != "--refuse") {
            error = "unknown option " + a;
            return std::nullopt;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--device") {
            o.devicePath = v;
        } else if (a == "--link") {
            o.linkPath = v;
        } else if (a == "--log") {
            o.logPath = v;
        } else {
            int code = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), code);
            if (ec != std::errc() || p != v.data() + v.size() || code < 0 || code > 65535) {
                error = "--refuse needs a number 0..65535";
                return std::nullopt;
            }
            o.refusal = code;
        }
    }
    if (!o.devicePath.empty() && !o.linkPath.empty()) {
        error = "--device and --link exclude each other";
        return std::nullopt;
    }
    return o;
}

std::string modemSimLogLine(const std::string& number, const std::string& text) {
    std::string line = "SMS " + number + " ";
    for (const char c : text) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

}  // namespace vth
