#include "db/DbValue.h"

#include "link/NodeFrame.h"

#include <cstdio>
#include <cstdlib>

namespace vth {

double OneDecimal(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return std::strtod(buf, nullptr);
}

std::string SaveTimeText(std::time_t t) { return formatLocalTime(t); }

}  // namespace vth
