#pragma once

#include <atomic>

namespace vth {

// A field that one thread writes and others read without a lock. Each value is one
// aligned word read whole; relaxed order is enough because nobody derives other state
// from the order of two such writes. Copyable so records holding it stay plain values.
template <typename T>
class Relaxed {
public:
    Relaxed(T v = T{}) : m_v(v) {}
    Relaxed(const Relaxed& o) : m_v(o.load()) {}
    Relaxed& operator=(const Relaxed& o) {
        store(o.load());
        return *this;
    }
    Relaxed& operator=(T v) {
        store(v);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return m_v.load(std::memory_order_relaxed); }
    void store(T v) { m_v.store(v, std::memory_order_relaxed); }
    T fetchAdd(T d) { return m_v.fetch_add(d, std::memory_order_relaxed); }

private:
    std::atomic<T> m_v;
};

}  // namespace vth
