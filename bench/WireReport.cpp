#include "WireReport.h"

#include <cstdio>

#include "LineTime.h"

namespace vth {

namespace {

constexpr uint32_t kReferenceBaud = 115200;

}  // namespace

std::string wireReport(uint64_t items, const std::string& unit, const LineCounters& crossed,
                       std::chrono::duration<double> span, uint32_t baud,
                       std::chrono::microseconds turnaround) {
    const uint32_t rate = baud ? baud : kReferenceBaud;
    const std::chrono::duration<double> busy =
        wireTime(crossed.bytesIn + crossed.bytesOut, crossed.replies, rate, turnaround);
    if (busy.count() <= 0 || span.count() <= 0)
        return "wire-limited: nothing measured";
    char text[320];
    std::snprintf(text, sizeof text,
                  "wire-limited%s: %.0f %s/s (line busy %.1f ms of %.1f ms), ratio %.1f%%\n"
                  "  on the line: %llu request bytes, %llu reply bytes, %llu replies at %u baud, "
                  "turnaround %.3f ms",
                  baud ? "" : " (line unpaced; figured for 115200 baud)",
                  static_cast<double>(items) / busy.count(), unit.c_str(), busy.count() * 1000.0,
                  span.count() * 1000.0, 100.0 * busy.count() / span.count(),
                  static_cast<unsigned long long>(crossed.bytesIn),
                  static_cast<unsigned long long>(crossed.bytesOut),
                  static_cast<unsigned long long>(crossed.replies), rate,
                  static_cast<double>(turnaround.count()) / 1000.0);
    return text;
}

}  // namespace vth
