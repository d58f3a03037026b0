#include "alarm/SmsQueue.h"

#include <algorithm>

namespace vth {

void SmsQueue::push(SmsMessage message) {
    if (m_capacity == 0) {
        ++m_dropped;
        return;
    }
    while (m_entries.size() >= m_capacity) {
        m_entries.pop_front();
        ++m_dropped;
    }
    m_entries.push_back({m_nextId++, std::move(message), 0});
}

std::optional<SmsQueue::Entry> SmsQueue::front() const {
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.front();
}

bool SmsQueue::pop(uint64_t id) {
    if (m_entries.empty() || m_entries.front().id != id)
        return false;
    m_entries.pop_front();
    return true;
}

int SmsQueue::refuse(uint64_t id) {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [id](const Entry& e) { return e.id == id; });
    return it == m_entries.end() ? 0 : ++it->refusals;
}

void SmsQueue::clear() {
    m_entries.clear();
}

}  // namespace vth
