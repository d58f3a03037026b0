#include "db/DbMutex.h"

#include <cstdio>
#include <cstdlib>

namespace vth {

void DbMutex::lock() {
    if (heldByThisThread()) {
        std::fputs("DbLock taken twice by the thread that holds it: a database sequence "
                   "was started inside another one\n",
                   stderr);
        std::abort();
    }
    m_mutex.lock();
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool DbMutex::try_lock() {
    if (heldByThisThread() || !m_mutex.try_lock())
        return false;
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return true;
}

void DbMutex::unlock() {
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

}  // namespace vth
