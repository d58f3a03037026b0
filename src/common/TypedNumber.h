#pragma once

#include <string_view>

namespace vth {

// Text typed into a number cell: digits with at most one "." and one "-", the "-" only in
// front, and a digit somewhere. The original check let "-", "." and "1-2" pass and then
// broke the statement built from them.
bool isTypedNumber(std::string_view text);

}  // namespace vth
