#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/Relaxed.h"

namespace vth {

// Send state shared by every request of one command code. Written by the writer thread,
// the dispatcher and the builders without a lock.
struct CommandState {
    Relaxed<int32_t> done{1};     // 1 when the last request was answered or given up
    Relaxed<uint8_t> retries{0};  // re-sends made so far
};

// One queued request, copied by value into and out of the send queues.
struct Instruct {
    CommandState* pState = nullptr;
    int32_t cmd = 0;
    int32_t priority = 0;
    int32_t nodeId = 0;
    uint8_t len = 0;
    std::array<uint8_t, 259> frame{};
};

// One accepted frame. `len` is the number of received bytes, so a handler can tell
// whether the fields it reads were really sent.
struct RxInstruct {
    std::array<uint8_t, 256> frame{};
    std::size_t len = 0;
};

}  // namespace vth
