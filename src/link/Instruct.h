#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vth {

// One queued request, copied by value into and out of the send queues.
struct Instruct {
    int32_t cmd = 0;
    int32_t priority = 0;
    int32_t nodeId = 0;
    uint8_t len = 0;
    uint8_t retries = 0;  // re-sends of this request so far
    std::array<uint8_t, 259> frame{};
};

// One accepted frame. `len` is the number of received bytes, so a handler can tell
// whether the fields it reads were really sent.
struct RxInstruct {
    std::array<uint8_t, 256> frame{};
    std::size_t len = 0;
};

}  // namespace vth
