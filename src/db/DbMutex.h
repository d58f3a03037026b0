#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace vth {

// The lock behind `DbLock`: a plain mutex that knows its holder. It is not re-entrant on
// purpose: over the one shared connection a second sequence inside the first would close
// and reopen it and roll back the outer transaction. Taking it again on the thread that
// holds it aborts with a clear text instead of deadlocking; `DbSession` asks
// `heldByThisThread` first and refuses the inner session.
class DbMutex {
public:
    DbMutex() = default;
    DbMutex(const DbMutex&) = delete;
    DbMutex& operator=(const DbMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // Exact for the calling thread: only it can have stored its own id.
    bool heldByThisThread() const {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};

}  // namespace vth
