#pragma once

#include <cstdint>
#include <vector>

namespace vth::demo {

// Alarm tone 1…5 as a complete WAV file: 16 kHz, 16-bit mono, about one second.
std::vector<uint8_t> AlarmTone(int number);

}  // namespace vth::demo
