// vorn-demo-assets DIR
// vorn-demo-assets --icons DIR
//
// Writes the pictures and tones a working directory expects, each only when missing:
// background/title.bmp, background/RealDataView.bmp, WhiteBitmap.bmp and
// AlarmSound/Alarm1.wav … Alarm5.wav. With --icons: the program's icon for the desktop
// entry, as DIR/hicolor/scalable/apps/vorn-th-recorder.svg and PNGs of the usual sizes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "DemoPictures.h"
#include "DemoTones.h"
#include "widgets/IconArt.h"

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

constexpr const char* kIconName = "vorn-th-recorder";

// One drawing, the window's own icon, at every size the desktop asks for.
bool writeIcons(const fs::path& root) {
    const fs::path svgDir = root / "hicolor" / "scalable" / "apps";
    fs::create_directories(svgDir);
    QSvgGenerator svg;
    svg.setFileName(QString::fromStdString((svgDir / (std::string(kIconName) + ".svg")).string()));
    svg.setSize(QSize(64, 64));
    svg.setViewBox(QRect(0, 0, 64, 64));
    svg.setTitle(QStringLiteral("Vorn TH Recorder"));
    {
        QPainter p;
        if (!p.begin(&svg))
            return false;
        vth::art::PaintAppIcon(p, 64);
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path dir = root / "hicolor" / folder / "apps";
        fs::create_directories(dir);
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        vth::art::PaintAppIcon(p, size);
        p.end();
        if (!img.save(QString::fromStdString((dir / (std::string(kIconName) + ".png")).string()),
                      "PNG"))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        QGuiApplication app(argc, argv);
        if (!writeIcons(argv[2])) {
            std::fprintf(stderr, "vorn-demo-assets: cannot write the icons into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2 || std::string(argv[1]).rfind("-", 0) == 0) {
        std::fputs(
            "Usage: vorn-demo-assets DIR\n"
            "       vorn-demo-assets --icons DIR\n"
            "Writes the missing pictures and alarm tones of a working directory, or the\n"
            "program's icons for the desktop entry.\n",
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
