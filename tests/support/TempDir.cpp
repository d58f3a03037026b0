#include "support/TempDir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vth::test {

TempDir::TempDir(bool chdir) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vth-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
    if (chdir) {
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!m_oldCwd.empty())
        std::filesystem::current_path(m_oldCwd, ec);
    std::filesystem::remove_all(m_path, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((m_path / name).parent_path());
    std::ofstream f(m_path / name, std::ios::binary | std::ios::trunc);
    f << bytes;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream f(m_path / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace vth::test
