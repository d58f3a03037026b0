// The ini reader and writer on any file content: reads never crash and keep to their size,
// a written value reads back, and the write leaves every other key as it read before.
//
// Input (FuzzedDataProvider): section, key and value of the write (GBK bytes, turned to
// UTF-8 when they are GBK), then the file's bytes; the read size comes from the end.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/Gbk.h"
#include "common/IniFile.h"

using vth::IniFile;

namespace {

namespace fs = std::filesystem;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

fs::path& dir() {
    static fs::path d;
    return d;
}

void removeDir() {
    std::error_code ec;
    fs::remove_all(dir(), ec);
}

std::string path() { return (dir() / "sys.ini").string(); }

void writeFile(const std::string& bytes) {
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readFile() {
    std::ifstream in(path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string asUtf8(const std::string& gbk) { return vth::gbkToUtf8(gbk).value_or(gbk); }

// Keys the write never names: its key always starts with 'w'.
struct Probe {
    const char* section;
    const char* key;
};
constexpr Probe kProbes[] = {
    {"基本参数", "数据通信端口"}, {"s", "k0"}, {"s", "K1"}, {"t", "k0"}, {"基本参数", "k0"},
};
constexpr std::size_t kProbeCount = std::size(kProbes);
constexpr std::size_t kWide = 4096;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Values the reader returns as written: no blanks around them, no quotes around them.
bool isPlain(const std::string& v) {
    if (v.empty())
        return true;
    if (isBlank(v.front()) || isBlank(v.back()))
        return false;
    return !(v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''));
}

}  // namespace

// Every write syncs the file; in memory that costs nothing, on a disk it costs nine runs
// in ten.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    if (!(tmp && *tmp) && ::access("/dev/shm", W_OK) == 0)
        base = "/dev/shm";
    std::string templ = base + "/vth-inifuzz-XXXXXX";
    require(::mkdtemp(templ.data()) != nullptr, "a temp folder can be made");
    dir() = templ;
    std::atexit(removeDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t readSize = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::string section = asUtf8(in.ConsumeRandomLengthString(40));
    const std::string key = "w" + asUtf8(in.ConsumeRandomLengthString(40));
    const std::string value = asUtf8(in.ConsumeRandomLengthString(300));
    const std::string file = in.ConsumeRemainingBytesAsString();
    writeFile(file);

    std::string before[kProbeCount];
    for (std::size_t i = 0; i < kProbeCount; ++i) {
        const Probe& p = kProbes[i];
        before[i] = IniFile::GetString(path(), p.section, p.key, "<none>", kWide);
        const IniFile::Value cut = IniFile::Read(path(), p.section, p.key, "<none>", readSize);
        const auto gbk = vth::utf8ToGbk(cut.text);
        require(gbk.has_value(), "what is read has a GBK form");
        require(readSize == 0 ? gbk->empty() : gbk->size() <= readSize - 1,
                "what is read keeps to the read size");
        require(!cut.cut || before[i] != cut.text, "a value reported cut is shorter");
    }

    const bool written = IniFile::WriteString(path(), section, key, value);
    if (!written) {
        require(readFile() == file, "a refused write leaves the file alone");
        return 0;
    }
    if (isPlain(value)) {
        require(IniFile::GetString(path(), section, key, "<none>", kWide) == value,
                "a written value reads back");
    }
    for (std::size_t i = 0; i < kProbeCount; ++i) {
        const Probe& p = kProbes[i];
        require(IniFile::GetString(path(), p.section, p.key, "<none>", kWide) == before[i],
                "a write leaves every other key as it was");
    }
    return 0;
}
