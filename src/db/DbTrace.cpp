#include "db/DbTrace.h"

#include <cstdio>
#include <mutex>

namespace vth {

namespace {

struct SinkSlot {
    std::mutex mutex;
    DbTraceSink sink;
};

// Never destroyed: connections closed by static destructors at exit may still trace.
SinkSlot& slot() {
    static SinkSlot* s = new SinkSlot;
    return *s;
}

}  // namespace

DbTraceSink setDbTraceSink(DbTraceSink sink) {
    SinkSlot& s = slot();
    std::lock_guard lock(s.mutex);
    DbTraceSink old = std::move(s.sink);
    s.sink = std::move(sink);
    return old;
}

void dbTrace(const std::string& line) {
    SinkSlot& s = slot();
    std::lock_guard lock(s.mutex);
    if (s.sink) {
        s.sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vth
