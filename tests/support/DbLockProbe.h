#pragma once

#include <thread>
#include <vector>

#include "db/MainConnection.h"
#include "support/RecordingNotifier.h"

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

// Notes with every message whether DbLock was free then: nobody may show one while
// holding it.
class ProbingNotifier : public RecordingNotifier {
public:
    void showMessage(const std::string& text, const std::string& caption) override {
        lockFreeAtMessage.push_back(dbLockFreeForOthers());
        RecordingNotifier::showMessage(text, caption);
    }
    std::vector<bool> lockFreeAtMessage;
};

}  // namespace vth::test
