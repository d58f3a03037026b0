#include "link/NodeFrame.h"

#include <algorithm>
#include <cstring>

#include "link/Crc16.h"

namespace vth {

std::optional<CommandInfo> commandInfo(uint8_t code) {
    switch (code) {
        case cmd::kIdentify: return CommandInfo{8, 0};
        case cmd::kReadRealtime: return CommandInfo{8, 2};
        case cmd::kReadTempLimits:
        case cmd::kReadRHLimits:
        case cmd::kReadDValues:
        case cmd::kReadNormalInterval:
        case cmd::kReadAlarmInterval:
        case cmd::kReadRecordCount: return CommandInfo{8, 1};
        case cmd::kReadCmd17: return CommandInfo{8, 2};
        case cmd::kReadRecord: return CommandInfo{12, 2};
        case cmd::kSetNodeId: return CommandInfo{10, 1};
        case cmd::kWriteCmd51: return CommandInfo{9, 1};
        case cmd::kSetTempLimits:
        case cmd::kSetRHLimits:
        case cmd::kSetDValues:
        case cmd::kSetNormalInterval:
        case cmd::kSetAlarmInterval: return CommandInfo{12, 1};
        case cmd::kSetNodeTime: return CommandInfo{16, 0};
        case cmd::kClearRecords: return CommandInfo{8, 2};
        default: return std::nullopt;
    }
}

Instruct buildRequest(uint8_t code, uint8_t nodeId, uint16_t hostCode,
                      std::span<const uint8_t> data) {
    Instruct ins;
    const auto info = commandInfo(code);
    // Unknown codes still get a well-formed frame sized by their data.
    const std::size_t len = info ? info->length : 8 + data.size();
    ins.cmd = code;
    ins.priority = info ? info->queue : 2;
    ins.nodeId = nodeId;
    ins.len = static_cast<uint8_t>(len);
    auto& f = ins.frame;
    f[0] = 0x00;
    f[1] = code == cmd::kIdentify ? 0x00 : nodeId;
    putBe16(&f[2], hostCode);
    f[4] = static_cast<uint8_t>(len - 7);
    f[5] = code;
    if (!data.empty())  // an empty span may hold a null pointer, which memcpy must not get
        std::memcpy(&f[6], data.data(), std::min(data.size(), len - 8));
    const uint16_t crc = Crc16(std::span<const uint8_t>(f.data(), len - 2));
    putBe16(&f[len - 2], crc);
    return ins;
}

bool isValidFrame(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8 || bytes.size() > kMaxRxFrame)
        return false;
    if (bytes.size() != static_cast<std::size_t>(bytes[4]) + 7)
        return false;
    const std::size_t n = bytes.size();
    return Crc16(bytes.first(n - 2)) == be16(bytes, n - 2);
}

int16_t toTenths(float value) {
    // The product is taken in double: 25.3f × 10 is 252.99999… there and truncates to
    // 252, which is what nodes have always been sent.
    const double scaled = static_cast<double>(value) * 10.0;
    if (scaled >= 2147483647.0 || scaled <= -2147483648.0)
        return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(scaled)));
}

float fromTenths(int16_t raw) { return static_cast<float>(raw) / 10.0f; }

uint16_t be16(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
           (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

void putBe16(uint8_t* out, uint16_t v) {
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v);
}

void putBe32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

std::array<uint8_t, 8> encodeNodeTime(const std::tm& t) {
    std::array<uint8_t, 8> d{};
    putBe16(&d[0], static_cast<uint16_t>(t.tm_year + 1900));
    d[2] = static_cast<uint8_t>(t.tm_mon + 1);
    d[3] = static_cast<uint8_t>(t.tm_mday);
    d[4] = static_cast<uint8_t>(t.tm_hour);
    d[5] = static_cast<uint8_t>(t.tm_min);
    d[6] = static_cast<uint8_t>(t.tm_sec);
    d[7] = static_cast<uint8_t>(t.tm_wday == 0 ? 7 : t.tm_wday);
    return d;
}

std::time_t nodeTimeToTimeT(uint32_t seconds) {
    std::tm base{};
    base.tm_year = 100;
    base.tm_mon = 0;
    base.tm_mday = 1;
    base.tm_isdst = -1;
    // Elapsed seconds after the local start of 2000; localtime then applies the zone
    // rules of the stamp's own date when it is shown.
    return std::mktime(&base) + static_cast<std::time_t>(seconds);
}

std::string formatLocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace vth
