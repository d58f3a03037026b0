#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vth {

inline constexpr const char* kEditColumnText = "只能修改温度值和湿度值！";
inline constexpr const char* kEditNotNumberText = "请输入数字!";
// A value the list would show as "----" is no correction of a reading.
inline constexpr const char* kEditTempRangeText =
    "温度值超出范围!\r\n温度值必须在-40.0到125.0之间!";
inline constexpr const char* kEditRHRangeText = "湿度值超出范围!\r\n湿度值必须在0.0到100.0之间!";
inline constexpr const char* kEditFailedText = "修改所选历史值时时错误";

struct CellEditCheck {
    std::optional<double> value;  // with one decimal, when accepted
    std::string message;          // when refused
};

// The text typed into a cell of the data list. Only the temperature and humidity
// columns take edits; the text must be a number (digits, at most one "." and one "-",
// the "-" in front) inside the range the list shows values for.
CellEditCheck CheckCellEdit(int column, std::string_view text);

}  // namespace vth
