#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "alarm/SmsConfig.h"

namespace vth {

// Messages waiting for the modem, oldest first. Bounded: when full, the oldest gives way
// to the newest (the latest state of an alarm matters most), and each one dropped so is
// counted.
class SmsQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 100;

    struct Entry {
        uint64_t id = 0;
        SmsMessage message;
        int refusals = 0;  // times the modem answered this message with an error
    };

    explicit SmsQueue(std::size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    void push(SmsMessage message);
    std::optional<Entry> front() const;
    // Removes the front entry if it still is `id` (it may have given way meanwhile).
    bool pop(uint64_t id);
    // Counts a refusal of `id` if it is still queued; its new count, 0 when gone.
    int refuse(uint64_t id);
    void clear();

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    uint64_t dropped() const { return m_dropped; }

private:
    std::size_t m_capacity;
    std::deque<Entry> m_entries;
    uint64_t m_nextId = 1;
    uint64_t m_dropped = 0;
};

}  // namespace vth
