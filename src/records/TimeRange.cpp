#include "records/TimeRange.h"

#include "db/DbValue.h"

namespace vth {

std::optional<TimeRange> MakeTimeRange(std::time_t start, std::time_t end) {
    if (end <= start)
        return std::nullopt;
    return TimeRange{SaveTimeText(start), SaveTimeText(end)};
}

}  // namespace vth
