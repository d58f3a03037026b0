#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "link/Instruct.h"

namespace vth {

// Command codes of the node protocol; a reply carries the code with bit 7 set.
namespace cmd {
inline constexpr uint8_t kIdentify = 0x01;
inline constexpr uint8_t kReadRealtime = 0x10;
inline constexpr uint8_t kReadTempLimits = 0x12;
inline constexpr uint8_t kReadRHLimits = 0x13;
inline constexpr uint8_t kReadDValues = 0x14;
inline constexpr uint8_t kReadNormalInterval = 0x15;
inline constexpr uint8_t kReadAlarmInterval = 0x16;
inline constexpr uint8_t kReadCmd17 = 0x17;
inline constexpr uint8_t kReadRecordCount = 0x18;
inline constexpr uint8_t kReadRecord = 0x19;
inline constexpr uint8_t kSetNodeId = 0x50;
inline constexpr uint8_t kWriteCmd51 = 0x51;
inline constexpr uint8_t kSetTempLimits = 0x52;
inline constexpr uint8_t kSetRHLimits = 0x53;
inline constexpr uint8_t kSetDValues = 0x54;
inline constexpr uint8_t kSetNormalInterval = 0x55;
inline constexpr uint8_t kSetAlarmInterval = 0x56;
inline constexpr uint8_t kSetNodeTime = 0x57;
inline constexpr uint8_t kClearRecords = 0x59;
constexpr uint8_t reply(uint8_t code) { return static_cast<uint8_t>(code | 0x80); }
}  // namespace cmd

inline constexpr std::size_t kMaxRxFrame = 256;

// Fixed request length and send queue of a command; nullopt for a code we never send.
struct CommandInfo {
    uint8_t length;
    int queue;
};
std::optional<CommandInfo> commandInfo(uint8_t code);

// Fills byte 0..5, the data and the check value.
Instruct buildRequest(uint8_t code, uint8_t nodeId, uint16_t hostCode,
                      std::span<const uint8_t> data = {});

// Accept rule for a received frame: at least a reply code, length = byte 4 + 7, check value.
bool isValidFrame(std::span<const uint8_t> bytes);

// Values on the wire.
int16_t toTenths(float value);  // ×10, truncated toward zero, kept in 16 bits
float fromTenths(int16_t raw);
uint16_t be16(std::span<const uint8_t> b, std::size_t at);
uint32_t be32(std::span<const uint8_t> b, std::size_t at);
void putBe16(uint8_t* out, uint16_t v);
void putBe32(uint8_t* out, uint32_t v);

// Node clock fields for command 0x57 from a local broken-down time (weekday Monday = 1 …
// Sunday = 7).
std::array<uint8_t, 8> encodeNodeTime(const std::tm& local);

// History time stamps count seconds from 2000-01-01 00:00:00 local time.
inline constexpr uint32_t kNoTimeStamp = 0xFFFFFFFFu;
std::time_t nodeTimeToTimeT(uint32_t seconds);
std::string formatLocalTime(std::time_t t);  // "%Y-%m-%d %H:%M:%S"

}  // namespace vth
