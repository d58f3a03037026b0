#pragma once

#include <filesystem>
#include <string>

namespace vth::test {

// A fresh directory removed with everything in it at the end of the test. With
// chdir=true it is also the working directory for the test's lifetime, because the
// program keeps its files relative to the working directory.
class TempDir {
public:
    explicit TempDir(bool chdir = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_oldCwd;
};

}  // namespace vth::test
