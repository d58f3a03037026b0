#pragma once

#include <QFont>
#include <QString>

namespace vth {

// The windows name the fonts they were designed with (宋体, 黑体, 华文楷体); the installed
// Chinese fonts stand in for them. Call once after the application object exists.
void InstallFontSubstitutions();

// A font of `points` at the 96 dpi the layouts were drawn for, so texts keep their
// places on screens and images of any resolution.
QFont DesignFont(const QString& family, double points);

}  // namespace vth
