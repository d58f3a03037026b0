#include "records/PrintLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vth;

namespace {

// Characters 10 wide, lines 50 high: the margin is 8 characters, 80 pixels.
constexpr int kCharWidth = 10;
constexpr int kLineHeight = 50;

}  // namespace

TEST(PrintLayout, ColumnsAreAsWideAsTheirHeadersInGbkBytesAndShareWhatIsLeft) {
    // "编号" is 4 bytes, "ID" 2, "温度值" 6: starts 80, 120, 140, end 200.
    const std::vector<std::string> headers = {"编号", "ID", "温度值"};
    struct Case {
        int pageWidth;
        std::vector<int> columnX;
    };
    // Left over: width - 80 - 200, shared by the two gaps (integer division); the last
    // column then ends a margin from the right edge. Too little room squeezes them.
    for (const Case& c : {Case{280, {80, 120, 140}}, Case{281, {80, 120, 140}},
                          Case{282, {80, 121, 142}}, Case{1000, {80, 480, 860}},
                          Case{250, {80, 105, 110}}}) {
        SCOPED_TRACE(c.pageWidth);
        const auto layout = LayoutPrint(c.pageWidth, 2000, kLineHeight, kCharWidth, headers);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->columnX, c.columnX);
    }
}

TEST(PrintLayout, HeadersWiderThanThePageAreRefused) {
    const std::vector<std::string> headers = {"编号", "ID", "温度值"};
    EXPECT_TRUE(LayoutPrint(200, 2000, kLineHeight, kCharWidth, headers)) << "ends exactly at the edge";
    EXPECT_FALSE(LayoutPrint(199, 2000, kLineHeight, kCharWidth, headers));
    EXPECT_FALSE(LayoutPrint(79, 2000, kLineHeight, kCharWidth, {"A"})) << "the margin alone";
    // One column has no gap to share.
    const auto one = LayoutPrint(500, 2000, kLineHeight, kCharWidth, {"A"});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->columnX, std::vector<int>{80});
}

TEST(PrintLayout, RowsFillPagesOfLLinesUnderTheHeaderLine) {
    // 1000 / 50 - 3 = 17 lines a page.
    const auto layout = LayoutPrint(1000, 1000, kLineHeight, kCharWidth, {"A", "B"});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->linesPerPage, 17);
    EXPECT_EQ(layout->headerY, 8);
    struct Case {
        std::size_t row;
        int page;
        int y;
    };
    for (const Case& c : {Case{0, 0, 58}, Case{16, 0, 858}, Case{17, 1, 58}, Case{34, 2, 58},
                          Case{40, 2, 358}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(layout->pageOf(c.row), c.page);
        EXPECT_EQ(layout->rowY(c.row), c.y);
    }
    EXPECT_EQ(layout->pageCount(0), 1);
    EXPECT_EQ(layout->pageCount(17), 1);
    EXPECT_EQ(layout->pageCount(18), 2);
    // A page shorter than four lines still moves on.
    const auto tiny = LayoutPrint(1000, 120, kLineHeight, kCharWidth, {"A"});
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->linesPerPage, 1);
    EXPECT_EQ(tiny->pageOf(3), 3);
}
