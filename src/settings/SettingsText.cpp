#include "settings/SettingsText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vth {

namespace {

std::string_view numberBody(std::string_view s) {
    s = TrimBlanks(s);
    // from_chars takes no leading '+', which operators type.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    return s;
}

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<float> ParseSettingFloat(std::string_view text) {
    const std::string_view s = numberBody(text);
    float v = 0.0f;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> ParseSettingInteger(std::string_view text) {
    const std::string_view s = numberBody(text);
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<int32_t> ParseSettingInt32(std::string_view text) {
    const auto v = ParseSettingInteger(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

std::string ShortestFloatText(float value) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

std::string OneDecimalFloatText(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
    return buf;
}

}  // namespace vth
