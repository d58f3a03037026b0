#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vth {

// The text without blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// Numbers as operators type them into settings edits: blanks around and a leading "+"
// are fine, anything else after the number is not. No "inf" or "nan".
std::optional<float> ParseSettingFloat(std::string_view text);
std::optional<long long> ParseSettingInteger(std::string_view text);
// A whole number an int32 field holds, nullopt for any other text.
std::optional<int32_t> ParseSettingInt32(std::string_view text);

// The shortest text that parses back to the same float, so a field left as shown
// changes nothing.
std::string ShortestFloatText(float value);

// "%.1f", the form limits have in lists and in sys.ini.
std::string OneDecimalFloatText(float value);

}  // namespace vth
