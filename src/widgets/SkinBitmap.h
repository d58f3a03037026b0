#pragma once

#include <QImage>
#include <QPainter>
#include <string>

namespace vth {

// Loads a background bitmap named in background.ini. Paths written the Windows way
// (".\background\title.bmp") are read with forward slashes. Null when unreadable.
QImage LoadSkinBitmap(const std::string& path);

// Stretches the whole picture over the whole target with smooth filtering.
void DrawStretched(QPainter& painter, const QRect& target, const QImage& picture);

}  // namespace vth
