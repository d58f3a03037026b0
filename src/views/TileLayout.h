#pragma once

#include <array>

#include "common/PixelRect.h"

namespace vth {

inline constexpr int kTilesPerPage = 20;

// A rectangle in page client coordinates.
using TileRect = PixelRect;

// Where the real-time page puts its twenty tiles for N points on page `curPage`.
// A tile that is not `placed` keeps whatever position it had.
struct TileLayout {
    int pageCount = 0;
    int tilesOnPage = 0;  // K
    std::array<TileRect, kTilesPerPage> rects{};
    std::array<bool, kTilesPerPage> placed{};
    std::array<bool, kTilesPerPage> visible{};
    bool pagingButtons = false;
};

// Integer arithmetic with truncation throughout: up to four rows of five tiles, fewer
// than five tiles stacked in the middle column, narrower gaps when paging buttons are
// needed. `width`/`height` are the page's client size taken at its first paint.
TileLayout LayoutTiles(int pointCount, int curPage, int width, int height);

// The 50 × 50 paging buttons at the right edge, previous above next.
TileRect PrevButtonRect(int width, int height);
TileRect NextButtonRect(int width, int height);

// One step of the paging buttons. The page is clamped to 1..pageCount; `changed` is
// false when the clamp undid the step (then the layout is not run again).
int StepPage(int curPage, int step, int pageCount, bool& changed);

}  // namespace vth
