#pragma once

#include <cstdint>
#include <string>

namespace vth::test {

// Little-endian bytes of `v`, `bytes` long.
inline std::string le(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// One RIFF chunk, padded to an even length as the format asks.
inline std::string riffChunk(const std::string& id, const std::string& body) {
    std::string c = id + le(static_cast<uint32_t>(body.size()), 4) + body;
    if (body.size() % 2)
        c.push_back('\0');
    return c;
}

// The 16 bytes of a "fmt " chunk.
inline std::string wavFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint32_t align = channels * bits / 8u;
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) +
           le(bits, 2);
}

inline std::string riffFile(const std::string& chunks, const std::string& form = "WAVE") {
    return "RIFF" + le(static_cast<uint32_t>(4 + chunks.size()), 4) + form + chunks;
}

// A quiet 16-bit mono tone of `ms` milliseconds at 16 kHz, as a complete WAV file.
inline std::string toneWav(int ms = 300) {
    std::string samples;
    for (int i = 0; i < 16 * ms; ++i)
        samples += le(static_cast<uint16_t>(static_cast<int16_t>((i % 32 < 16) ? 600 : -600)), 2);
    return riffFile(riffChunk("fmt ", wavFormat(1, 1, 16000, 16)) + riffChunk("data", samples));
}

}  // namespace vth::test
