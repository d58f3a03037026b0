#pragma once

#include <chrono>
#include <cstdint>

namespace vth {

// An 8N1 byte is 10 bits on the wire: start, eight data bits, stop.
inline constexpr uint64_t kBitsPerByte = 10;

// How long `bytes` take on a line of `baud` bits per second, rounded up so that a wait for
// it never ends early. Baud 0 is an unpaced line: no time at all.
constexpr std::chrono::nanoseconds lineTime(uint64_t bytes, uint32_t baud) {
    if (baud == 0)
        return std::chrono::nanoseconds(0);
    // Whole seconds first, so long spans at low rates do not overflow.
    const uint64_t bits = bytes * kBitsPerByte;
    const uint64_t secs = bits / baud;
    const uint64_t rest = bits % baud;
    const uint64_t restNs = (rest * 1'000'000'000ull + baud - 1) / baud;
    return std::chrono::nanoseconds(static_cast<int64_t>(secs * 1'000'000'000ull + restNs));
}

// The least time a half-duplex line needs for `bytes` in both directions together plus
// the node's turnaround before each of its `replies`.
constexpr std::chrono::nanoseconds wireTime(uint64_t bytes, uint64_t replies, uint32_t baud,
                                            std::chrono::nanoseconds turnaround) {
    return lineTime(bytes, baud) + turnaround * static_cast<int64_t>(replies);
}

}  // namespace vth
