#pragma once

#include <QImage>

namespace vth::demo {

// Background of the title, button and status bars: a deep blue gradient with faint
// arcs, meant to be stretched.
QImage TitleBackground();
// Background of the real-time page: a blue-grey panel inside a rounded frame.
QImage RealDataBackground();
// The blank floor plan.
QImage WhiteBitmap();

}  // namespace vth::demo
