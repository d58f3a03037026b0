#include "link/FrameAssembler.h"

#include <algorithm>

#include "link/NodeFrame.h"

namespace vth {

std::vector<RxInstruct> FrameAssembler::feed(std::span<const uint8_t> bytes) {
    m_buf.insert(m_buf.end(), bytes.begin(), bytes.end());
    return scan(false);
}

std::vector<RxInstruct> FrameAssembler::flushStale() { return scan(true); }

std::vector<RxInstruct> FrameAssembler::scan(bool final) {
    std::vector<RxInstruct> out;
    std::size_t pos = 0;
    while (pos < m_buf.size()) {
        const std::size_t avail = m_buf.size() - pos;
        if (avail < 5) {
            if (final) {
                pos = m_buf.size();
            }
            break;
        }
        const std::size_t len = static_cast<std::size_t>(m_buf[pos + 4]) + 7;
        if (len < 8 || len > kMaxRxFrame) {
            ++pos;
            continue;
        }
        if (avail < len) {
            if (final) {
                ++pos;
                continue;
            }
            break;
        }
        std::span<const uint8_t> cand(m_buf.data() + pos, len);
        if (isValidFrame(cand)) {
            RxInstruct rx;
            std::copy(cand.begin(), cand.end(), rx.frame.begin());
            rx.len = len;
            out.push_back(rx);
            pos += len;
        } else {
            ++pos;
        }
    }
    m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(pos));
    return out;
}

}  // namespace vth
