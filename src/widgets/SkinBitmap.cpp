#include "widgets/SkinBitmap.h"

namespace vth {

QImage LoadSkinBitmap(const std::string& path) {
    std::string local = path;
    for (char& c : local)
        if (c == '\\')
            c = '/';
    if (local.empty())
        return {};
    return QImage(QString::fromStdString(local));
}

void DrawStretched(QPainter& painter, const QRect& target, const QImage& picture) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

}  // namespace vth
