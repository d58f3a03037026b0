// Sets one key of a GBK settings file, keeping every other line: used by run.sh to point
// the demo at the simulator's port.
#include <cstdio>
#include <cstring>

#include "common/IniFile.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("vth-ini-set 0.1.0");
        return 0;
    }
    if (argc != 5) {
        std::fprintf(stderr, "Usage: vth-ini-set FILE SECTION KEY VALUE (UTF-8 arguments)\n");
        return 2;
    }
    if (!vth::IniFile::WriteString(argv[1], argv[2], argv[3], argv[4])) {
        std::fprintf(stderr, "vth-ini-set: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
