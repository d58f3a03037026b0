#include "widgets/UiFonts.h"

#include <QStringList>
#include <cmath>

namespace vth {

void InstallFontSubstitutions() {
    struct Substitute {
        const char* family;
        const char* installed;
    };
    static constexpr Substitute kTable[] = {
        {"宋体", "AR PL UMing CN"},
        {"黑体", "WenQuanYi Micro Hei"},
        {"华文楷体", "AR PL UKai CN"},
    };
    for (const Substitute& s : kTable) {
        QStringList installed;
        installed << QString::fromUtf8(s.installed) << QStringLiteral("WenQuanYi Micro Hei");
        QFont::insertSubstitutions(QString::fromUtf8(s.family), installed);
    }
}

QFont DesignFont(const QString& family, double points) {
    QFont f(family);
    f.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    return f;
}

}  // namespace vth
