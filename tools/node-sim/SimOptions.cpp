#include "SimOptions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vth {

const char* const kSimUsage =
    "usage: vorn-node-sim [--device PATH | --link PATH] [--id N] [--host-code N]\n"
    "                     [--records N] [--invalid-every K] [--baud N]\n"
    "                     [--turnaround MS | --delay-ms N] [--silent] [--refuse-writes]\n"
    "                     [--corrupt] [--interval-s N] [--version] [--help]\n"
    "Acts as one temperature/humidity node. Without --device it opens a new pseudo-terminal\n"
    "and prints \"PTY <slave path>\"; --link also keeps a symlink PATH pointing at it.\n"
    "  --id N             node ID, 1..255 (default 1)\n"
    "  --host-code N      answer only requests carrying this host code, 0..65535\n"
    "  --records N        stored records, the last one stamped now (default 0)\n"
    "  --invalid-every K  spoil every K-th stored record\n"
    "  --interval-s N     normal storage interval in seconds (default 300)\n"
    "  --baud N           pace both directions like an N-baud 8N1 line, 10 bits a byte:\n"
    "                     a request arrives its line time after its first byte, replies\n"
    "                     leave byte by byte (default 0: unpaced)\n"
    "  --turnaround MS    wait MS ms (fraction allowed, e.g. 0.5) after a request has\n"
    "                     arrived before replying (default 0)\n"
    "  --delay-ms N       the same in whole milliseconds\n"
    "  --silent           receive but never answer\n"
    "  --refuse-writes    answer every settings write with result 0\n"
    "  --corrupt          send replies with a wrong check value\n";

namespace {

bool parseNumber(const std::string& text, unsigned long long lo, unsigned long long hi,
                 unsigned long long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty() && out >= lo && out <= hi;
}

}  // namespace

std::optional<uint32_t> parseBaud(const std::string& text) {
    unsigned long long n = 0;
    if (!parseNumber(text, 0, kMaxBaud, n))
        return std::nullopt;
    return static_cast<uint32_t>(n);
}

std::optional<std::chrono::microseconds> parseTurnaround(const std::string& text) {
    // Plain decimals only: from_chars would also take "inf", "nan" and exponents.
    bool digit = false;
    int dots = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.')
            ++dots;
        else
            return std::nullopt;
    }
    if (!digit || dots > 1)
        return std::nullopt;
    double ms = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, ms, std::chars_format::fixed);
    if (ec != std::errc() || p != end || ms > kMaxTurnaroundMs)
        return std::nullopt;
    return std::chrono::microseconds(std::llround(ms * 1000.0));
}

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args,
                                          std::string& error) {
    SimOptions o;
    bool delaySeen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--silent") {
            o.silent = true;
            continue;
        }
        if (a == "--refuse-writes") {
            o.refuseWrites = true;
            continue;
        }
        if (a == "--corrupt") {
            o.corrupt = true;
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

        const bool takesValue = a == "--device" || a == "--link" || a == "--id" ||
                                a == "--host-code" || a == "--records" || a == "--invalid-every" ||
                                a == "--delay-ms" || a == "--interval-s" || a == "--baud" ||
                                a == "--turnaround";
        if (!takesValue) {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--device" || a == "--link") {
            if (v.empty()) {
                error = a + " needs a path";
                return std::nullopt;
            }
            (a == "--device" ? o.devicePath : o.linkPath) = v;
            continue;
        }
        if (a == "--delay-ms" || a == "--turnaround") {
            // Both name the one reply delay; two values for it would be a guess.
            if (delaySeen) {
                error = "--delay-ms and --turnaround exclude each other";
                return std::nullopt;
            }
            delaySeen = true;
        }
        if (a == "--baud") {
            const auto baud = parseBaud(v);
            if (!baud) {
                error = a + ": '" + v + "' is not a number in 0.." + std::to_string(kMaxBaud);
                return std::nullopt;
            }
            o.baud = *baud;
            continue;
        }
        if (a == "--turnaround") {
            const auto t = parseTurnaround(v);
            if (!t) {
                error = a + ": '" + v + "' is not a number of milliseconds in 0.." +
                        std::to_string(kMaxTurnaroundMs);
                return std::nullopt;
            }
            o.turnaround = *t;
            continue;
        }
        struct Range {
            unsigned long long lo, hi;
        };
        const Range r = a == "--id"           ? Range{1, 255}
                        : a == "--host-code"  ? Range{0, 65535}
                        : a == "--records"    ? Range{0, 10'000'000}
                        : a == "--delay-ms"   ? Range{0, kMaxTurnaroundMs}
                        : a == "--interval-s" ? Range{1, std::numeric_limits<uint32_t>::max()}
                                              : Range{0, 10'000'000};
        unsigned long long n = 0;
        if (!parseNumber(v, r.lo, r.hi, n)) {
            error = a + ": '" + v + "' is not a number in " + std::to_string(r.lo) + ".." +
                    std::to_string(r.hi);
            return std::nullopt;
        }
        if (a == "--id")
            o.id = static_cast<uint8_t>(n);
        else if (a == "--host-code")
            o.hostCode = static_cast<uint16_t>(n);
        else if (a == "--records")
            o.records = n;
        else if (a == "--invalid-every")
            o.invalidEvery = n;
        else if (a == "--delay-ms")
            o.turnaround = std::chrono::milliseconds(n);
        else
            o.intervalS = static_cast<uint32_t>(n);
    }
    if (!o.devicePath.empty() && !o.linkPath.empty()) {
        error = "--device and --link exclude each other";
        return std::nullopt;
    }
    return o;
}

}  // namespace vth
