#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/SysSettings.h"
#include "link/PointTable.h"
#include "settings/AlarmSheetField.h"

namespace vth {

inline constexpr const char* kCannotEditIdText = "不能修改ID！";
inline constexpr const char* kCellNotNumberText = "请输入数字!";

// The unified limits of page "报警值设置".
struct UnifiedLimits {
    float tempUp = 100.0f;
    float tempLow = 0.0f;
    float rhUp = 100.0f;
    float rhLow = 0.0f;
};

// The four edits as typed.
struct UnifiedLimitsTexts {
    std::string tempUp;
    std::string tempLow;
    std::string rhUp;
    std::string rhLow;
};

struct UnifiedLimitsParse {
    UnifiedLimits values;
    AlarmSheetField badField = AlarmSheetField::None;
    std::string message;

    bool ok() const { return badField == AlarmSheetField::None; }
};

UnifiedLimits UnifiedLimitsOf(const SysSettings& settings);
// The fields only; the file is written by the page's save.
void SetUnifiedLimits(SysSettings& settings, const UnifiedLimits& limits);
UnifiedLimitsTexts FormatUnifiedLimits(const UnifiedLimits& limits);

// Every edit must hold a number ("请输入一个数字。" otherwise); their order is not looked at.
UnifiedLimitsParse ParseUnifiedLimits(const UnifiedLimitsTexts& texts);

// The check of "统一报警值" before the limits go to the node: each upper limit above its
// lower one as the node will hold them, and every value one the node can hold.
UnifiedLimitsParse CheckUnifiedLimits(const UnifiedLimits& limits);

// The one row of list "报警值列表": the node the link serves.
enum AlarmListColumn : int {
    kListId = 0,
    kListName,
    kListTempUp,
    kListTempLow,
    kListRHUp,
    kListRHLow,
    kAlarmListColumns
};
using AlarmListRow = std::array<std::string, kAlarmListColumns>;

// Id "%d", the name, the limits "%.1f".
AlarmListRow AlarmListRowOf(const MonitorPoint& point);
// The four limit cells from the unified limits, "%.1f".
void PutUnifiedLimits(AlarmListRow& row, const UnifiedLimits& limits);

// A cell edit when it ends: "" keeps the new text, otherwise the message to show, and the
// cell goes back. The ID cannot be edited; a limit must be a number of digits with at
// most one "." and one "-", the "-" in front ("-" or "1-2" would go to the node as 0 or
// 1); the name takes any text.
std::string CheckAlarmListCell(int column, std::string_view text);

}  // namespace vth
