#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "link/PointTable.h"

namespace vth {

class JobProgress;

// The one-key "find and replace" of recorded values at or beyond their point's limits:
// per point 1…50, four statements in this order — raise low temperatures by d_T, raise low
// humidities by d_H, lower high temperatures by d_T, lower high humidities by d_H.
// It rewrites recorded evidence, so it is counted and confirmed first and then runs in
// one transaction with one audit row per row whose values it changed.

inline constexpr int kShiftPoints = 50;  // a fixed count, whatever the configured points
inline constexpr double kMaxShiftAmount = 3276.7;

inline constexpr const char* kShiftNoConnectionText = "替换连接数据库错误!";
inline constexpr const char* kShiftFailedText = "替换值时错误";
inline constexpr const char* kShiftNothingText = "没有需要替换的超值数据！";
inline constexpr const char* kShiftChangedMeanwhileText = "数据已发生变化，请重新查找并替换！";
inline constexpr const char* kShiftAmountRangeText = "替换值超出范围(0～3276.7)！";
inline constexpr const char* kShiftQuestionCaption = "注意！";
// "将替换 N 条超值数据，是否继续？"
std::string ShiftQuestionText(int64_t rows);

// The amounts as the two edits hold them; nullopt with the message to show when refused.
struct ShiftAmounts {
    double temperature = 0.0;
    double humidity = 0.0;
};
struct ShiftAmountParse {
    std::optional<double> value;
    std::string message;
};
ShiftAmountParse ParseShiftAmount(const std::string& text);

// One point's limits as the statements compare them (one decimal, as "%.1f" wrote them).
struct ShiftLimits {
    int id = 0;
    double tempUp = 0.0, tempLow = 0.0, rhUp = 0.0, rhLow = 0.0;
};
// Points 1…50 of the table.
std::vector<ShiftLimits> ShiftLimitsOf(const PointTable& points);

// A stored value as SQL sees it: a number, no value, or text that is no number (which
// compares above every number and counts as its numeric prefix in arithmetic).
struct ShiftCell {
    enum class Kind { Number, Null, Text } kind = Kind::Number;
    double number = 0.0;  // the value, or the arithmetic value of text
    std::string text;     // Text only
    bool operator==(const ShiftCell&) const = default;
};
struct ShiftSample {
    int id = 0;
    std::string saveTime;
    ShiftCell temperature, humidity;
};
// A row the shift changed, with "温度/湿度" before and after.
struct ShiftChange {
    int id = 0;
    std::string saveTime;
    std::string oldValue, newValue;
};
struct ShiftEffect {
    std::array<int64_t, 4> matched{};  // rows each statement's WHERE takes, in order
    std::vector<ShiftChange> changes;
};
// What the four statements do to these rows of one point, in order, with the arithmetic
// the database does. Rows changed and changed back count as unchanged.
ShiftEffect ModelShift(const ShiftLimits& limits, const ShiftAmounts& amounts,
                       const std::vector<ShiftSample>& samples);

enum class ShiftOutcome { Done, NoConnection, Failed, ChangedMeanwhile, Cancelled };
struct ShiftResult {
    ShiftOutcome outcome = ShiftOutcome::Failed;
    int64_t rows = 0;  // rows whose values change (count) or changed (run)
};

// The rows the shift would change, read in a session of its own. Progress: one step per
// point.
ShiftResult CountShift(const std::vector<ShiftLimits>& limits, const ShiftAmounts& amounts,
                       JobProgress* progress = nullptr);

// The shift itself, under DbLock in one transaction with its audit rows. The rows are
// read again inside the transaction; when the changes are not the `expectedRows` the
// operator confirmed, or a statement takes other rows than the reading showed, nothing is
// kept. Progress: one step per point and per audit row; a cancel rolls everything back.
ShiftResult RunShift(const std::vector<ShiftLimits>& limits, const ShiftAmounts& amounts,
                     int64_t expectedRows, int32_t userLevel, std::time_t now,
                     JobProgress* progress = nullptr);

// The message after a run; nothing after Done or Cancelled.
std::optional<std::string> ShiftMessage(ShiftOutcome outcome);

}  // namespace vth
