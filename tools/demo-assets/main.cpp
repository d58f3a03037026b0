// vorn-demo-assets DIR
//
// Writes the pictures and tones a working directory expects, each only when missing:
// background/title.bmp, background/RealDataView.bmp, WhiteBitmap.bmp and
// AlarmSound/Alarm1.wav … Alarm5.wav.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "DemoPictures.h"
#include "DemoTones.h"

namespace fs = std::filesystem;

namespace {

bool writePicture(const fs::path& file, const QImage& img) {
    if (fs::exists(file))
        return true;
    fs::create_directories(file.parent_path());
    return img.save(QString::fromStdString(file.string()), "BMP");
}

bool writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    if (fs::exists(file))
        return true;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).rfind("-", 0) == 0) {
        std::fputs(
            "Usage: vorn-demo-assets DIR\n"
            "Writes the missing pictures and alarm tones of a working directory.\n",
            argc == 2 && std::string(argv[1]) == "--help" ? stdout : stderr);
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    const fs::path dir = argv[1];
    bool ok =
        writePicture(dir / "background" / "title.bmp", vth::demo::TitleBackground()) &&
        writePicture(dir / "background" / "RealDataView.bmp", vth::demo::RealDataBackground()) &&
        writePicture(dir / "WhiteBitmap.bmp", vth::demo::WhiteBitmap());
    for (int n = 1; n <= 5 && ok; ++n)
        ok = writeBytes(dir / "AlarmSound" / ("Alarm" + std::to_string(n) + ".wav"),
                        vth::demo::AlarmTone(n));
    if (!ok) {
        std::fprintf(stderr, "vorn-demo-assets: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
