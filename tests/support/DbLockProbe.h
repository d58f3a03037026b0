#pragma once

#include <thread>

#include "db/MainConnection.h"

namespace vth::test {

// Whether another thread could take DbLock right now. Taking it twice on one thread is a
// loud failure, so the holding thread cannot ask itself; a helper thread tries instead.
inline bool dbLockFreeForOthers() {
    bool free = false;
    std::thread probe([&free] {
        if (DbLock().try_lock()) {
            free = true;
            DbLock().unlock();
        }
    });
    probe.join();
    return free;
}

}  // namespace vth::test
