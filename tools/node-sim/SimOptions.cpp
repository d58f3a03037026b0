#include "SimOptions.h"

#include <charconv>
#include <limits>

namespace vth {

const char* const kSimUsage =
    "usage: vorn-node-sim [--device PATH | --link PATH] [--id N] [--host-code N]\n"
    "                     [--records N] [--invalid-every K] [--delay-ms N] [--silent]\n"
    "                     [--refuse-writes] [--corrupt] [--interval-s N] [--version] [--help]\n"
    "Acts as one temperature/humidity node. Without --device it opens a new pseudo-terminal\n"
    "and prints \"PTY <slave path>\"; --link also keeps a symlink PATH pointing at it.\n"
    "  --id N             node ID, 1..255 (default 1)\n"
    "  --host-code N      answer only requests carrying this host code, 0..65535\n"
    "  --records N        stored records, the last one stamped now (default 0)\n"
    "  --invalid-every K  spoil every K-th stored record\n"
    "  --interval-s N     normal storage interval in seconds (default 300)\n"
    "  --delay-ms N       wait N ms before each reply (default 0)\n"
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

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args,
                                          std::string& error) {
    SimOptions o;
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
                                a == "--delay-ms" || a == "--interval-s";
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
        struct Range {
            unsigned long long lo, hi;
        };
        const Range r = a == "--id"           ? Range{1, 255}
                        : a == "--host-code"  ? Range{0, 65535}
                        : a == "--records"    ? Range{0, 10'000'000}
                        : a == "--delay-ms"   ? Range{0, 600'000}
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
            o.delayMs = static_cast<int>(n);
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
