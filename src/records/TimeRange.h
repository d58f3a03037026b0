#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace vth {

// A time range as the records pages use it: two `SaveTime` texts, both ends included.
struct TimeRange {
    std::string start;  // "YYYY-MM-DD HH:MM:SS"
    std::string end;
};

// What the range deletion dialog hands back. The point fields count only when
// `allPoints` is false.
struct DeleteRange {
    TimeRange range;
    bool allPoints = true;
    int pointId = 1;
    std::string pointName;
};

inline constexpr const char* kRangeOrderText = "请选择正确的时间段!\r\n结束时间必须大于开始时间!";

// The range from `start` to `end` (local times, whole seconds); nullopt when the end is
// not after the start, which the dialogs refuse with kRangeOrderText.
std::optional<TimeRange> MakeTimeRange(std::time_t start, std::time_t end);

}  // namespace vth
