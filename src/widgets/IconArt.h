#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace vth::art {

// The program's own pictures, drawn in code so the tree carries no image files.
// Palette: frames RGB(51,110,143), panels RGB(229,229,229), white on the dark bars.

inline constexpr int kNavButtonWidth = 130;
inline constexpr int kNavButtonHeight = 35;

// A button of the left bar (1000…1009): pictogram and label; the highlighted form is a
// light panel with dark text, the normal one a faint outline on the bar.
QPixmap NavButton(int buttonId, bool highlighted);
// The text on a button of the left bar.
const char* NavButtonLabel(int buttonId);
// Title bar buttons, 40 × 40.
QPixmap MinimizeButton();
QPixmap ExitButton();
// Paging buttons of the real-time page, 50 × 50: up for the previous page, down for the next.
QPixmap PageArrow(bool next);
// Window icon: a thermometer and a drop on a rounded square.
QIcon AppIcon();
// The same drawing on any device (a PNG or SVG of the desktop entry), `size` wide.
void PaintAppIcon(QPainter& p, qreal size);

}  // namespace vth::art
