#include "alarm/AlarmReplay.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace vth {

namespace {
uint32_t le32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
}  // namespace

std::optional<std::chrono::milliseconds> WavPlayTime(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 12> riff{};
    if (!in.read(riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint32_t bytesPerSecond = 0;
    std::array<char, 8> head{};
    while (in.read(head.data(), head.size())) {
        const uint32_t length = le32(head.data() + 4);
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            std::array<char, 12> fmt{};
            if (length < fmt.size() || !in.read(fmt.data(), fmt.size()))
                return std::nullopt;
            bytesPerSecond = le32(fmt.data() + 8);
            in.seekg(static_cast<std::streamoff>(length - fmt.size() + (length & 1)), std::ios::cur);
        } else if (std::memcmp(head.data(), "data", 4) == 0) {
            if (bytesPerSecond == 0)
                return std::nullopt;
            return std::chrono::milliseconds(uint64_t{length} * 1000 / bytesPerSecond);
        } else {
            in.seekg(static_cast<std::streamoff>(length + (length & 1)), std::ios::cur);
        }
    }
    return std::nullopt;
}

std::chrono::milliseconds AlarmReplayPeriod(const std::string& path) {
    const auto length = WavPlayTime(path);
    if (!length)
        return kUnknownReplay;
    return std::max(*length, kMinReplay);
}

std::string AlarmBannerText(const std::vector<ActiveAlarm>& alarms) {
    std::string text;
    for (const ActiveAlarm& a : alarms) {
        text += text.empty() ? "报警：" : "；";
        text += a.pointName + " " + a.event;
        if (a.acknowledged)
            text += "（已确认）";
    }
    return text;
}

}  // namespace vth
