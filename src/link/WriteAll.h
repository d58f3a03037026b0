#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vth {

// Writes every byte to a non-blocking descriptor, waiting for room with poll() until the
// budget runs out. False on an error, a hang-up or when the budget is spent.
bool writeAllWithin(int fd, const uint8_t* data, std::size_t len,
                    std::chrono::milliseconds budget);

}  // namespace vth
