#pragma once

#include <string>

namespace vth {

// A new file is written under a temporary name in the target's folder and takes the
// target's name only when complete (flushed to disk, then renamed), so a failure or a
// cancel leaves the old file, or none, never a truncated one. Removed unless committed.
class SiblingTempFile {
public:
    explicit SiblingTempFile(std::string target);
    ~SiblingTempFile();
    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;

    // False when the folder takes no new file; error() says why.
    bool ok() const { return !m_temp.empty(); }
    const std::string& path() const { return m_temp; }
    const std::string& target() const { return m_target; }

    // Flushes what was written under path() to disk, gives it the target's mode (or the
    // umask's for a new one) and renames it over the target.
    bool commit();
    const std::string& error() const { return m_error; }

private:
    std::string m_target;
    std::string m_temp;
    std::string m_error;
    bool m_committed = false;
};

}  // namespace vth
