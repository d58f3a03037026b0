#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "link/Instruct.h"

namespace vth {

// Cuts a byte stream into frames by their own length (byte 4 + 7) and check value. No
// I/O and no clock: the reader calls flushStale() when the line stayed quiet too long.
class FrameAssembler {
public:
    // Appends bytes and returns every complete valid frame now in the buffer. Bytes that
    // cannot start a valid frame are dropped one at a time until the stream lines up.
    std::vector<RxInstruct> feed(std::span<const uint8_t> bytes);

    // The rest of a partial frame did not come: salvage any complete valid frame inside
    // the leftovers and drop everything else.
    std::vector<RxInstruct> flushStale();

    bool hasPartial() const { return !m_buf.empty(); }

private:
    std::vector<RxInstruct> scan(bool final);

    std::vector<uint8_t> m_buf;
};

}  // namespace vth
