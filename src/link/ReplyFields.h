#pragma once

#include <cstddef>

#include "link/Instruct.h"
#include "link/NodeFrame.h"

namespace vth {

// True when the frame really carried bytes up to and including `last` before its check
// value: replies are accepted by length and check value alone, so a handler must not
// read fields the node never sent.
inline bool carries(const RxInstruct& rx, std::size_t last) { return rx.len >= last + 1 + 2; }

inline float tenthsAt(const RxInstruct& rx, std::size_t at) {
    return fromTenths(static_cast<int16_t>(be16(rx.frame, at)));
}

}  // namespace vth
