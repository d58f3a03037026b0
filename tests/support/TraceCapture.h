#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "db/DbTrace.h"

namespace vth::test {

// Collects the database wrapper's trace lines while it lives, then puts the old sink back.
class TraceCapture {
public:
    TraceCapture() {
        m_oldSink = setDbTraceSink([this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~TraceCapture() { setDbTraceSink(std::move(m_oldSink)); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    DbTraceSink m_oldSink;
};
}  // namespace vth::test
