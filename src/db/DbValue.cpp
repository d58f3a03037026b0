#include "db/DbValue.h"

#include <cstdio>
#include <cstdlib>

namespace vth {

double OneDecimal(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return std::strtod(buf, nullptr);
}

std::string SaveTimeText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace vth
