#include "views/curve/PlotModel.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "views/curve/CurveTime.h"

using namespace vth::RealtimeCurve;

namespace {

// A client of 900 × 600 gives a plot of 800 × 500 at (50, 50).
constexpr PlotRect kClient{0, 0, 900, 600};
constexpr PlotRect kPlot{50, 50, 850, 550};

class PlotModelTest : public ::testing::Test {
protected:
    PlotModelTest() : plot(&firstZoom) {
        plot.AddSeries("温度", kPenSolid, kTemperatureColour, 2);
        plot.AddSeries("湿度", kPenSolid, kHumidityColour, 2);
    }

    std::vector<std::string> texts(const std::vector<PlotLabel>& labels) {
        std::vector<std::string> out;
        for (const PlotLabel& l : labels) out.push_back(l.text);
        return out;
    }

    std::atomic<bool> firstZoom{false};
    PlotModel plot;
};

TEST_F(PlotModelTest, LayoutOfTheParts) {
    plot.TimeAxis().SetRange(0, 600);
    const PlotLayout& l = plot.Layout(kClient);
    EXPECT_EQ(l.plot, kPlot);
    // h = 25: title from 25 - 48/5 to 25 + 48/2, half the plot wide; legend 200 wide.
    EXPECT_EQ(l.title, (PlotRect{70, 16, 470, 49}));
    EXPECT_EQ(l.legend, (PlotRect{650, 1, 850, 49}));
    EXPECT_DOUBLE_EQ(l.timeUnitsPerPixel, 0.75);
    EXPECT_DOUBLE_EQ(l.leftUnitsPerPixel, 0.2);
    EXPECT_DOUBLE_EQ(l.rightUnitsPerPixel, 0.2);
}

TEST_F(PlotModelTest, GridLegendAndAxes) {
    // 803 × 503: the steps 40.15 and 50.3 are truncated line by line, not once.
    const PlotFrame f = plot.Compose({0, 0, 903, 603});
    ASSERT_EQ(f.gridX.size(), 19u);
    ASSERT_EQ(f.gridY.size(), 9u);
    EXPECT_EQ(f.gridX[0], 50 + 40);
    EXPECT_EQ(f.gridX[1], 50 + 80);
    EXPECT_EQ(f.gridX[18], 50 + 762);  // 19 · 40.15 = 762.85
    EXPECT_EQ(f.gridY[0], 50 + 50);
    EXPECT_EQ(f.gridY[8], 50 + 452);  // 9 · 50.3 = 452.7

    ASSERT_EQ(f.legend.size(), 2u);
    EXPECT_EQ(f.legend[0].lineFrom, (PlotPoint{653, 25}));
    EXPECT_EQ(f.legend[0].lineTo, (PlotPoint{683, 25}));
    EXPECT_EQ(f.legend[0].textBox, (PlotRect{688, 17, 718, 49}));
    EXPECT_EQ(f.legend[1].lineFrom, (PlotPoint{733, 25}));

    ASSERT_EQ(f.axes.size(), 4u);
    EXPECT_EQ(f.axes[0].from, (PlotPoint{50, 553}));  // bottom border
    EXPECT_EQ(f.axes[1].to, (PlotPoint{853, 50}));    // top border
    EXPECT_EQ(f.axes[2].axis, AxisId::Left);
    EXPECT_EQ(f.axes[3].from, (PlotPoint{853, 50}));
}

TEST_F(PlotModelTest, OneSampleDrawsNoSegmentButHasStatisticsAndAnAxisAroundIt) {
    plot.TimeAxis().SetRange(0, 600);
    plot.AppendSample(0, 300, 21.5);
    const PlotFrame f = plot.Compose(kClient);
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0].points.size(), 1u);  // a single point joins nothing
    const LineStatistics s = plot.Series(0)->statistics();
    EXPECT_EQ(s, (LineStatistics{21.5, 21.5, 21.5}));
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{20.5, 22.5}));
    EXPECT_EQ(plot.LeftAxis().homeRange(), (AxisRange{20.5, 22.5}));
    // The empty humidity line keeps its axis and reads "no value".
    EXPECT_EQ(plot.RightAxis().range(), (AxisRange{0, 100}));
    EXPECT_EQ(plot.Series(1)->statistics(), LineStatistics{});
    // Middle of the time range, middle of the fitted axis.
    EXPECT_EQ(f.lines[0].points[0], (PlotPoint{450, 300}));
}

TEST_F(PlotModelTest, AutoScaleOfTwentyToTwentyFiveGivesNineteenToTwentySixAndItsLabels) {
    plot.TimeAxis().SetRange(0, 600);
    for (int i = 0; i <= 50; ++i) plot.AppendSample(0, i * 10, 20.0 + i * 0.1);
    const PlotFrame f = plot.Compose(kClient);
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{19.0, 26.0}));
    EXPECT_EQ(texts(f.leftLabels),
              (std::vector<std::string>{"19.0", "20.4", "21.8", "23.2", "24.6", "26.0"}));
    // Every 2nd of 10 divisions, from the bottom up, centred on its grid line.
    EXPECT_EQ(f.leftLabels[0].box, (PlotRect{0, 535, 45, 565}));
    EXPECT_EQ(f.leftLabels[1].box, (PlotRect{0, 435, 45, 465}));
    EXPECT_EQ(f.leftLabels[0].align, LabelAlign::Right);
    EXPECT_EQ(f.rightLabels.front().box, (PlotRect{855, 535, 899, 565}));
    EXPECT_EQ(texts(f.rightLabels),
              (std::vector<std::string>{" 0.0", "20.0", "40.0", "60.0", "80.0", "100.0"}));
    EXPECT_EQ(texts(f.unitLabels), (std::vector<std::string>{"(℃)", "(%)"}));
    EXPECT_EQ(f.unitLabels[0].box, (PlotRect{0, 15, 45, 45}));
}

TEST_F(PlotModelTest, WithoutAutoScaleTheAxisKeepsItsRangeAndSamplesMapOntoIt) {
    plot.SetAutoScale(false);
    plot.LeftAxis().SetRange(0, 50);
    plot.TimeAxis().SetRange(100, 500);
    plot.AppendSample(0, 100, 0);
    plot.AppendSample(0, 300, 25);
    plot.AppendSample(0, 500, 50);
    plot.AppendSample(0, 600, 75);  // beyond both ranges: mapped outside, clipped when drawn
    const PlotFrame f = plot.Compose(kClient);
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{0, 50}));
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0].points,
              (std::vector<PlotPoint>{{50, 550}, {450, 300}, {850, 50}, {1050, -200}}));
}

TEST_F(PlotModelTest, AHiddenLineIsNotDrawnReadsNoValueAndDoesNotScale) {
    plot.AppendSample(0, 1, 30);
    plot.AppendSample(0, 2, 31);
    plot.AppendSample(1, 1, 60);
    plot.Series(0)->SetVisible(false);
    const PlotFrame f = plot.Compose(kClient);
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0].series, 1);
    EXPECT_EQ(plot.Series(0)->statistics(), LineStatistics{});
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{0, 100}));
    EXPECT_EQ(plot.RightAxis().range(), (AxisRange{59, 61}));
}

TEST_F(PlotModelTest, ASampleAfterAGapStartsANewPolyline) {
    plot.TimeAxis().SetRange(0, 10);
    for (int t : {1, 2, 3}) plot.AppendSample(0, t, 20);
    plot.AppendSample(0, 7, 21, true);
    plot.AppendSample(0, 8, 22);
    const PlotFrame f = plot.Compose(kClient);
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0].points.size(), 3u);
    EXPECT_EQ(f.lines[1].points.size(), 2u);
    // The statistics still cover every sample.
    EXPECT_EQ(plot.Series(0)->statistics().max, 22);
}

TEST_F(PlotModelTest, TimeLabelsOnAPlotEightHundredPixelsWide) {
    plot.TimeAxis().SetRange(0, 600);
    const PlotFrame f = plot.Compose(kClient);
    EXPECT_EQ(texts(f.timeLabels),
              (std::vector<std::string>{"2014/01/01\r\n00:00:00", "2014/01/01\r\n00:02:00",
                                        "2014/01/01\r\n00:04:00", "2014/01/01\r\n00:06:00",
                                        "2014/01/01\r\n00:08:00", "2014/01/01\r\n00:10:00"}));
    // Centred on every 4th division, their top one pixel below the plot.
    EXPECT_EQ(f.timeLabels[1].box, (PlotRect{170, 551, 250, 581}));
    EXPECT_EQ(f.timeLabels[1].align, LabelAlign::Centre);
}

TEST_F(PlotModelTest, TheLastTimeLabelIsExactlyTheRangeEnd) {
    // 7.9 seconds over 800 pixels: 4 divisions are 1.58 s, so the labels truncate, while
    // the last one is the range's end itself.
    plot.TimeAxis().SetRange(100, 107.9);
    const PlotFrame f = plot.Compose(kClient);
    ASSERT_EQ(f.timeLabels.size(), 6u);
    EXPECT_NEAR(f.timeLabels[1].value, 101.58, 1e-9);
    EXPECT_EQ(f.timeLabels[1].text, "2014/01/01\r\n00:01:41");
    EXPECT_EQ(f.timeLabels[5].value, 107.9);
    EXPECT_EQ(f.timeLabels[5].text, "2014/01/01\r\n00:01:47");
}

TEST_F(PlotModelTest, EqualAxisLimitsNeverDivideByZero) {
    plot.SetAutoScale(false);
    plot.TimeAxis().SetRange(500, 500);
    plot.LeftAxis().SetRange(20, 20);
    plot.AppendSample(0, 400, 10);
    plot.AppendSample(0, 500, 20);
    plot.AppendSample(0, 600, 30);
    const PlotFrame f = plot.Compose(kClient);
    ASSERT_EQ(f.lines.size(), 1u);
    for (const PlotPoint& p : f.lines[0].points) EXPECT_EQ(p, (PlotPoint{850, 550}));
    EXPECT_EQ(f.layout.leftUnitsPerPixel, 0.0);
    EXPECT_EQ(texts(f.leftLabels).front(), "20.0");
    // Values and ranges of any size stay within what a painter can take.
    const PlotPoint far = PlotModel::MapSample(kPlot, {0, 1e-300}, {0, 1e-300}, -1e300, 1e300);
    EXPECT_EQ(far, (PlotPoint{-(1 << 20), -(1 << 20)}));
}

TEST_F(PlotModelTest, ZoomNeedsARectangleWiderAndHigherThanNinePixels) {
    plot.EnableMouseZoom(true);
    plot.SetAutoScale(false);
    plot.TimeAxis().SetRange(0, 800);
    plot.LeftAxis().SetRange(0, 500);
    plot.RightAxis().SetRange(0, 1000);
    plot.Layout(kClient);

    EXPECT_FALSE(plot.Zoom({100, 100}, {109, 150}));  // 9 × 50
    EXPECT_FALSE(plot.Zoom({100, 100}, {150, 109}));  // 50 × 9
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{0, 800}));
    EXPECT_FALSE(firstZoom);

    // Dragged up and to the left: the corners are put in order first.
    ASSERT_TRUE(plot.Zoom({110, 110}, {100, 100}));  // 10 × 10
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{50, 60}));
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{440, 450}));
    EXPECT_EQ(plot.RightAxis().range(), (AxisRange{880, 900}));
    EXPECT_DOUBLE_EQ(plot.layout().timeUnitsPerPixel, 10.0 / 800);
}

TEST_F(PlotModelTest, ZoomIsCutToThePlotAndOffWithoutMouseZoom) {
    plot.SetAutoScale(false);
    plot.TimeAxis().SetRange(0, 800);
    plot.LeftAxis().SetRange(0, 500);
    plot.Layout(kClient);
    EXPECT_FALSE(plot.Zoom({0, 0}, {900, 600}));
    plot.EnableMouseZoom(true);
    // Past the plot on every side: the whole plot is the rectangle.
    ASSERT_TRUE(plot.Zoom({0, 0}, {900, 600}));
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{0, 800}));
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{0, 500}));
    // Past the right edge only.
    ASSERT_TRUE(plot.Zoom({450, 50}, {2000, 550}));
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{400, 800}));
}

TEST_F(PlotModelTest, ZoomStoresSinglePrecisionLimits) {
    plot.EnableMouseZoom(true);
    plot.SetAutoScale(false);
    plot.LeftAxis().SetRange(0, 1);
    plot.TimeAxis().SetRange(0, 800);
    plot.Layout(kClient);
    ASSERT_TRUE(plot.Zoom({50, 50}, {850, 400}));
    // 150 · 1/500 = 0.3, stored as the float nearest to it.
    EXPECT_EQ(plot.LeftAxis().range().min, static_cast<double>(0.3f));
    EXPECT_NE(plot.LeftAxis().range().min, 0.3);
}

TEST_F(PlotModelTest, ZoomThenDoubleClickRestoresRangesAndAutoScale) {
    plot.EnableMouseZoom(true);
    plot.TimeAxis().SetRange(0, 800);
    for (int i = 0; i <= 10; ++i) plot.AppendSample(0, i * 80, 20.0 + i * 0.5);
    plot.AppendSample(1, 0, 50);
    plot.AppendSample(1, 800, 60);
    plot.Compose(kClient);
    ASSERT_TRUE(plot.autoScale());
    const AxisRange left = plot.LeftAxis().range();
    const AxisRange right = plot.RightAxis().range();
    EXPECT_EQ(left, (AxisRange{19, 26}));

    ASSERT_TRUE(plot.Zoom({250, 50}, {650, 300}));
    EXPECT_FALSE(plot.autoScale());
    EXPECT_TRUE(plot.savedAutoScale());
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{200, 600}));
    EXPECT_EQ(plot.RightAxis().range(), (AxisRange{55, 61}));
    // The zoomed ranges survive the next paint: auto-scale is off.
    plot.Compose(kClient);
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{22.5, 26}));

    plot.ResetZoom();
    EXPECT_TRUE(plot.autoScale());
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{0, 800}));
    EXPECT_EQ(plot.LeftAxis().range(), left);
    EXPECT_EQ(plot.RightAxis().range(), right);
}

TEST_F(PlotModelTest, OnlyTheFirstZoomOfTheRunKeepsTheTimeRangeAsHome) {
    plot.EnableMouseZoom(true);
    plot.SetAutoScale(false);
    plot.TimeAxis().SetRange(0, 800);
    plot.Layout(kClient);
    ASSERT_TRUE(plot.Zoom({50, 50}, {450, 550}));
    EXPECT_TRUE(firstZoom);
    EXPECT_EQ(plot.TimeAxis().homeRange(), (AxisRange{0, 800}));

    // A later query shows another period; its zoom and reset go back to the first one.
    plot.TimeAxis().SetRange(1000, 1800);
    ASSERT_TRUE(plot.Zoom({50, 50}, {450, 550}));
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{1000, 1400}));
    plot.ResetZoom();
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{0, 800}));

    // Another control of the same run does not take its home range either.
    PlotModel other(&firstZoom);
    other.EnableMouseZoom(true);
    other.TimeAxis().SetRange(5, 805);
    other.TimeAxis().SetHomeRange(0, 1);
    other.Layout(kClient);
    ASSERT_TRUE(other.Zoom({50, 50}, {450, 550}));
    EXPECT_EQ(other.TimeAxis().homeRange(), (AxisRange{0, 1}));
}

TEST_F(PlotModelTest, TwoSlotsOnly) {
    EXPECT_EQ(plot.seriesCount(), 2);
    EXPECT_EQ(plot.AddSeries("x", kPenSolid, kBlack, 1), nullptr);
    EXPECT_EQ(plot.Series(2), nullptr);
    EXPECT_EQ(plot.Series(-1), nullptr);
    plot.AppendSample(5, 1, 1);  // no such line: nothing happens
    EXPECT_EQ(plot.Series(0)->count(), 0);
}

// The painter composes while a thread appends and moves the time axis, as the sampling
// thread does: every frame is drawn from whole buffers.
TEST_F(PlotModelTest, ComposingWhileAThreadAppendsSeesWholeBuffers) {
    plot.SetAutoScale(false);
    plot.LeftAxis().SetRange(0, 1000000);
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        for (int i = 1; i <= 5000; ++i) {
            plot.AppendSample(0, i, i);
            plot.TimeAxis().SetRangeAndHome(i - 600, i);
        }
        done = true;
    });
    int frames = 0;
    while (!done || frames == 0) {
        const PlotFrame f = plot.Compose(kClient);
        if (!f.lines.empty()) {
            const auto& pts = f.lines[0].points;
            for (std::size_t k = 1; k < pts.size(); ++k) ASSERT_GE(pts[k].x, pts[k - 1].x);
        }
        ++frames;
    }
    sampler.join();
    EXPECT_EQ(plot.Series(0)->Snapshot().back().time, 5000);
}

TEST(CurveTime, EpochIsNewYear2014LocalAndLabelsPrintLocalTime) {
    std::tm tm{};
    const std::time_t e = CurveEpoch();
    localtime_r(&e, &tm);
    EXPECT_EQ(tm.tm_year, 114);
    EXPECT_EQ(tm.tm_yday, 0);
    EXPECT_EQ(tm.tm_hour, 0);
    EXPECT_EQ(tm.tm_min, 0);
    EXPECT_EQ(ToCurveSeconds(e + 86400 * 31 + 3661), 86400 * 31 + 3661);
    EXPECT_EQ(TimeLabelText(86400 * 31 + 3661.9), "2014/02/01\r\n01:01:01");
    EXPECT_EQ(TimeLabelText(-0.5), "2014/01/01\r\n00:00:00");  // truncated towards zero
}

}  // namespace
