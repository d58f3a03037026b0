#include "views/TileLayout.h"

#include <gtest/gtest.h>

using namespace vth;

namespace {

// A 600 × 500 page: gapY 20, top margin 10, tiles 100 × 96; one page: gapX 12, left 12;
// several pages: gapX 10, left 5.
constexpr int kW = 600;
constexpr int kH = 500;

int visibleCount(const TileLayout& l) {
    int n = 0;
    for (bool v : l.visible) n += v ? 1 : 0;
    return n;
}

struct Case {
    int points;
    int page;
    int pageCount;
    int tilesOnPage;
    int visible;
    bool paging;
};

class TileLayoutCases : public ::testing::TestWithParam<Case> {};

TEST_P(TileLayoutCases, PagesTilesAndButtons) {
    const Case c = GetParam();
    const TileLayout l = LayoutTiles(c.points, c.page, kW, kH);
    EXPECT_EQ(l.pageCount, c.pageCount);
    EXPECT_EQ(l.tilesOnPage, c.tilesOnPage);
    EXPECT_EQ(visibleCount(l), c.visible);
    EXPECT_EQ(l.pagingButtons, c.paging);
    for (int k = 0; k < kTilesPerPage; ++k)
        EXPECT_EQ(l.visible[static_cast<std::size_t>(k)], k < c.visible) << "tile " << k;
}

INSTANTIATE_TEST_SUITE_P(Counts, TileLayoutCases,
                         ::testing::Values(Case{0, 1, 0, 20, 0, false},  // nothing at all
                                           Case{1, 1, 1, 1, 1, false}, Case{3, 1, 1, 3, 3, false},
                                           Case{5, 1, 1, 5, 5, false},
                                           Case{20, 1, 1, 20, 20, false},
                                           Case{21, 1, 2, 20, 20, true}, Case{21, 2, 2, 1, 1, true},
                                           Case{40, 1, 2, 20, 20, true},
                                           Case{40, 2, 2, 20, 20, true},  // N mod 20 = 0
                                           Case{255, 13, 13, 15, 15, true}));

TEST(TileLayout, NoPointsPlacesNothing) {
    const TileLayout l = LayoutTiles(0, 1, kW, kH);
    for (int k = 0; k < kTilesPerPage; ++k) EXPECT_FALSE(l.placed[static_cast<std::size_t>(k)]);
}

TEST(TileLayout, FewTilesStackInTheMiddleColumnAndTheRestKeepTheirPlace) {
    const TileLayout l = LayoutTiles(3, 1, kW, kH);
    EXPECT_EQ(l.rects[0], (TileRect{248, 30, 348, 126}));
    EXPECT_EQ(l.rects[1], (TileRect{248, 146, 348, 242}));
    EXPECT_EQ(l.rects[2], (TileRect{248, 262, 348, 358}));
    for (int k = 3; k < kTilesPerPage; ++k)
        EXPECT_FALSE(l.placed[static_cast<std::size_t>(k)]) << "tile " << k;
}

TEST(TileLayout, FiveTilesFillTheFirstRowOfTheGrid) {
    const TileLayout l = LayoutTiles(5, 1, kW, kH);
    EXPECT_EQ(l.rects[0], (TileRect{24, 30, 124, 126}));
    EXPECT_EQ(l.rects[4], (TileRect{472, 30, 572, 126}));
    // The hidden rest of the grid is positioned too, for a later page change.
    EXPECT_TRUE(l.placed[19]);
    EXPECT_EQ(l.rects[6], (TileRect{136, 146, 236, 242}));
    EXPECT_EQ(l.rects[19], (TileRect{472, 378, 572, 474}));
}

TEST(TileLayout, SeveralPagesUseNarrowerGaps) {
    const TileLayout first = LayoutTiles(21, 1, kW, kH);
    EXPECT_EQ(first.rects[0], (TileRect{15, 30, 115, 126}));
    EXPECT_EQ(first.rects[19], (TileRect{455, 378, 555, 474}));
    const TileLayout second = LayoutTiles(21, 2, kW, kH);
    EXPECT_EQ(second.rects[0], (TileRect{235, 30, 335, 126}));
}

TEST(TileLayout, PagingButtonsSitRightOfEveryTile) {
    for (auto [w, h] : {std::pair{600, 500}, {1400, 750}, {1720, 990}, {600, 450}}) {
        const TileRect prev = PrevButtonRect(w, h);
        const TileRect next = NextButtonRect(w, h);
        EXPECT_EQ(prev.width(), 50);
        EXPECT_EQ(next.height(), 50);
        EXPECT_EQ(next.top - prev.top, 60);
        const TileLayout l = LayoutTiles(40, 1, w, h);
        for (int k = 0; k < kTilesPerPage; ++k) {
            const TileRect r = l.rects[static_cast<std::size_t>(k)];
            EXPECT_LT(r.right, prev.left) << w << "x" << h << " tile " << k;
            EXPECT_LE(r.bottom, h) << w << "x" << h << " tile " << k;
            if (k % 5 != 4) {  // neighbours in a row do not touch
                EXPECT_LT(r.right, l.rects[static_cast<std::size_t>(k + 1)].left);
            }
        }
    }
    EXPECT_EQ(PrevButtonRect(kW, kH), (TileRect{558, 357, 608, 407}));
    EXPECT_EQ(NextButtonRect(kW, kH), (TileRect{558, 417, 608, 467}));
}

TEST(TileLayout, StepPageStaysWithinThePages) {
    struct Step {
        int cur, step, pages, want;
        bool changed;
    };
    for (const Step s :
         {Step{1, -1, 2, 1, false}, Step{1, +1, 2, 2, true}, Step{2, +1, 2, 2, false},
          Step{2, -1, 2, 1, true}, Step{1, +1, 1, 1, false}}) {
        bool changed = !s.changed;
        EXPECT_EQ(StepPage(s.cur, s.step, s.pages, changed), s.want)
            << s.cur << "+" << s.step << " of " << s.pages;
        EXPECT_EQ(changed, s.changed) << s.cur << "+" << s.step << " of " << s.pages;
    }
}

}  // namespace
