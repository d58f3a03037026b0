// vorn-th-ini-set FILE SECTION KEY VALUE
//
// Sets one key of a GBK settings file, keeping every other line: run.sh points the demo
// at the simulator's port with it, and a collector service is pointed at its adapter.
#include <cstdio>
#include <cstring>

#include "common/IniFile.h"

namespace {
constexpr const char* kUsage =
    "Usage: vorn-th-ini-set FILE SECTION KEY VALUE\n"
    "Sets KEY in [SECTION] of the settings file FILE (written in GBK, every other line\n"
    "kept); the arguments are UTF-8. Example:\n"
    "  vorn-th-ini-set sys.ini 基本参数 数据通信端口 /dev/ttyUSB0\n"
    "  --help     this text\n"
    "  --version  program version\n";
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vorn-th-ini-set %s\n", VTH_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 5) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!vth::IniFile::WriteString(argv[1], argv[2], argv[3], argv[4])) {
        std::fprintf(stderr, "vorn-th-ini-set: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
