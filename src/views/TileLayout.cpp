#include "views/TileLayout.h"

namespace vth {

namespace {
constexpr int kColumns = 5;
constexpr int kMiddleColumn = 2;
constexpr int kPagingButtonSize = 50;
}  // namespace

TileLayout LayoutTiles(int pointCount, int curPage, int width, int height) {
    TileLayout out;
    const int rest = pointCount % kTilesPerPage;
    out.pageCount = pointCount / kTilesPerPage + (rest > 0 ? 1 : 0);
    out.tilesOnPage = (curPage < out.pageCount || rest == 0) ? kTilesPerPage : rest;
    out.pagingButtons = out.pageCount >= 2;
    if (out.pageCount == 0)
        return out;  // nothing placed, nothing shown

    const int gapY = height / 25;
    const int top = gapY / 2;
    const int tileW = width / 6;
    const int tileH = (height - 2 * top) / 5;
    const int gapX = out.pageCount == 1 ? width / 50 : width / 60;
    const int left = out.pageCount == 1 ? gapX : gapX / 2;

    auto rowSpan = [&](TileRect& r, int row) {
        r.top = top + (row + 1) * gapY + row * tileH;
        r.bottom = top + (row + 1) * (gapY + tileH);
    };
    const int k = out.tilesOnPage;
    if (k >= kColumns) {
        for (int i = 0; i < kTilesPerPage; ++i) {
            TileRect& r = out.rects[static_cast<std::size_t>(i)];
            const int c = i % kColumns;
            r.left = left + (c + 1) * gapX + c * tileW;
            r.right = left + (c + 1) * (gapX + tileW);
            rowSpan(r, i / kColumns);
            out.placed[static_cast<std::size_t>(i)] = true;
            out.visible[static_cast<std::size_t>(i)] = i < k;
        }
        return out;
    }
    for (int i = 0; i < k; ++i) {
        TileRect& r = out.rects[static_cast<std::size_t>(i)];
        r.left = left + (kMiddleColumn + 1) * gapX + kMiddleColumn * tileW;
        r.right = left + (kMiddleColumn + 1) * (gapX + tileW);
        rowSpan(r, i);
        out.placed[static_cast<std::size_t>(i)] = true;
        out.visible[static_cast<std::size_t>(i)] = true;
    }
    return out;
}

TileRect PrevButtonRect(int width, int height) {
    const int x = width - (width * 7) / 100;
    const int y = height - height / 6 - 60;
    return {x, y, x + kPagingButtonSize, y + kPagingButtonSize};
}

TileRect NextButtonRect(int width, int height) {
    const int x = width - (width * 7) / 100;
    const int y = height - height / 6;
    return {x, y, x + kPagingButtonSize, y + kPagingButtonSize};
}

int StepPage(int curPage, int step, int pageCount, bool& changed) {
    int page = curPage + step;
    changed = true;
    if (step < 0 && page < 1) {
        page = 1;
        changed = false;
    } else if (step > 0 && page > pageCount) {
        page = pageCount;
        changed = false;
    }
    return page;
}

}  // namespace vth
