#include "BenchOptions.h"

#include <charconv>

#include "SimOptions.h"
#include "db/PgSql.h"

namespace vth {

std::optional<BenchOptions> parseBenchOptions(int argc, char** argv, uint32_t defaultCount,
                                              std::string& error, bool acceptDbUrl) {
    BenchOptions o;
    o.count = defaultCount;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--db-url" && acceptDbUrl) {
            if (i + 1 >= argc || !pgsql::IsServerUri(argv[i + 1])) {
                error = "--db-url needs a postgresql:// URI";
                return std::nullopt;
            }
            o.dbUrl = argv[++i];
            continue;
        }
        if (a == "--baud" || a == "--turnaround") {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return std::nullopt;
            }
            const std::string v = argv[++i];
            if (a == "--baud") {
                const auto baud = parseBaud(v);
                if (!baud) {
                    error = "--baud: '" + v + "' is not a number in 0.." + std::to_string(kMaxBaud);
                    return std::nullopt;
                }
                o.baud = *baud;
            } else {
                const auto t = parseTurnaround(v);
                if (!t) {
                    error = "--turnaround: '" + v + "' is not a number of milliseconds";
                    return std::nullopt;
                }
                o.turnaround = *t;
            }
            continue;
        }
        uint32_t n = 0;
        const auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), n);
        if (ec != std::errc() || p != a.data() + a.size() || n < 2) {
            error = "'" + a + "' is neither an option nor a count of at least 2";
            return std::nullopt;
        }
        o.count = n;
    }
    return o;
}

}  // namespace vth
