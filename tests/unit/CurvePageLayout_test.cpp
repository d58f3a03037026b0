#include "views/CurvePageLayout.h"

#include <gtest/gtest.h>

using namespace vth;
using RealtimeCurve::PlotRect;

TEST(CurvePageLayout, ThePanelIsAOnePixelStripOrTwoHundredFiftyPixelsWide) {
    const PlotRect client{0, 0, 1000, 700};
    const CurvePageRects in = LayoutCurvePage(client, false);
    EXPECT_EQ(in.frame, (PlotRect{0, 0, 999, 700}));
    EXPECT_EQ(in.panel, (PlotRect{999, 0, 1000, 700}));
    const CurvePageRects out = LayoutCurvePage(client, true);
    EXPECT_EQ(out.frame, (PlotRect{0, 0, 750, 700}));
    EXPECT_EQ(out.panel, (PlotRect{750, 0, 1000, 700}));
}

TEST(CurvePageLayout, ChartFrameFromItsSizeAndTheMarginOfItsFirstShowing) {
    EXPECT_EQ(ChartMargin(999), 9);
    EXPECT_EQ(ChartMargin(1000), 10);
    EXPECT_EQ(ChartMargin(99), 0);
    // 1000 × 700 with the margin 10: frame (10, 21, 985, 686), the control inside it.
    const ChartFrameRects r = LayoutChartFrame(1000, 700, 10);
    EXPECT_EQ(r.frame, (PlotRect{10, 21, 985, 686}));
    EXPECT_EQ(r.plot, (PlotRect{20, 23, 975, 684}));
    // Slid out the frame is narrower but keeps the margin of the first showing.
    const ChartFrameRects narrow = LayoutChartFrame(751, 700, 10);
    EXPECT_EQ(narrow.frame, (PlotRect{10, 21, 739, 686}));  // 751 · 0.985 = 739.7
}

TEST(CurvePageLayout, PanelFrame) {
    EXPECT_EQ(CurvePanelFrame(250, 700), (PlotRect{2, 21, 235, 686}));
    EXPECT_EQ(CurvePanelFrame(1, 700), (PlotRect{0, 21, 0, 686}));
}
