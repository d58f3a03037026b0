#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vth {

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
constexpr uint16_t Crc16(std::span<const uint8_t> bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= static_cast<uint16_t>(b) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

namespace detail {
constexpr uint8_t kCheckText[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
}  // namespace detail

static_assert(Crc16(detail::kCheckText) == 0x31C3, "CRC-16/XMODEM check value");

}  // namespace vth
