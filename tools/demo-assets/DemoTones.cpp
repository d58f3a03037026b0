#include "DemoTones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vth::demo {

namespace {

constexpr int kRate = 16000;

// Frequency at time t (seconds) of each tone; 0 is silence.
double frequency(int number, double t) {
    switch (number) {
        case 1:
            return std::fmod(t, 0.3) < 0.18 ? 880.0 : 0.0;  // three beeps
        case 2:
            return std::fmod(t, 0.5) < 0.25 ? 660.0 : 880.0;  // two-tone
        case 3:
            return 500.0 + 700.0 * std::fmod(t, 0.5) / 0.5;  // rising sweeps
        case 4:
            return std::fmod(t, 0.125) < 0.06 ? 1200.0 : 0.0;  // fast pips
        default:
            return t < 0.33 ? 1046.5 : t < 0.66 ? 784.0 : 523.3;  // falling chime
    }
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> AlarmTone(int number) {
    const int count = kRate * 96 / 100;
    std::vector<int16_t> samples(static_cast<std::size_t>(count));
    double phase = 0.0;
    double prevF = 0.0;
    int sinceEdge = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = frequency(number, t);
        if ((f == 0.0) != (prevF == 0.0))
            sinceEdge = 0;
        prevF = f;
        ++sinceEdge;
        // 4 ms ramps at every start and stop keep the speaker from clicking.
        const double ramp = std::min(1.0, sinceEdge / (0.004 * kRate));
        const double fadeOut = std::min(1.0, (count - i) / (0.02 * kRate));
        phase += 2.0 * std::numbers::pi * f / kRate;
        const double v = f == 0.0 ? 0.0 : std::sin(phase) * 0.5 * ramp * fadeOut;
        samples[static_cast<std::size_t>(i)] = static_cast<int16_t>(v * 32767);
    }
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace vth::demo
