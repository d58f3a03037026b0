// The chart control drawn off-screen and driven with the mouse.
#include "views/curve/CPlot.h"

#include <gtest/gtest.h>

#include <QTest>

#include "CurveImageChecks.h"
#include "UiTestSupport.h"

using namespace vth;
using namespace vth::RealtimeCurve;

namespace {

const QColor kTemp(210, 0, 6);
const QColor kHum(6, 168, 83);
const QColor kBack(229, 229, 229);

class CPlotTest : public ::testing::Test {
protected:
    CPlotTest() : plot(nullptr, &firstZoom) {
        test::useDesignFonts();
        plot.AddSeries(QStringLiteral("温度"), kPenSolid, kTemperatureColour, 2);
        plot.AddSeries(QStringLiteral("湿度"), kPenSolid, kHumidityColour, 2);
        plot.SetBackgroundColour(kPageBack);
        plot.TimeAxis().SetColour(kBlack);
        plot.LeftAxis().SetColour(kBlack);
        plot.RightAxis().SetColour(kBlack);
        plot.SetGridColour(kBlack);
        plot.resize(900, 600);  // the plot is 800 × 500 at (50, 50)
    }

    static QRect plotArea() { return QRect(52, 52, 796, 496); }  // inside the borders

    std::atomic<bool> firstZoom{false};
    CPlot plot;
};

TEST_F(CPlotTest, LinesInTheirColoursInsideThePlotAndLabelsWhereTheChartPutsThem) {
    plot.TimeAxis().SetRange(0, 600);
    for (int i = 0; i <= 60; ++i) {
        plot.AppendSample(0, i * 10, 20.0 + (i % 7) * 0.5);
        plot.AppendSample(1, i * 10, 50.0 + (i % 5));
    }
    const QImage img = plot.renderImage();
    EXPECT_GT(test::pixelsOf(img, plotArea(), kTemp), 800);
    EXPECT_GT(test::pixelsOf(img, plotArea(), kHum), 800);

    const PlotFrame& f = plot.lastFrame();
    ASSERT_EQ(f.timeLabels.size(), 6u);
    ASSERT_EQ(f.leftLabels.size(), 6u);
    EXPECT_EQ(f.leftLabels[0].text, "19.0");
    std::vector<PlotLabel> labels = test::allLabels(f);
    EXPECT_TRUE(test::labelsDrawn(img, {0, 0}, labels, kBack));
    // The check tells one text from another, in the corner where labels overlap too.
    for (auto [index, text] : {std::pair<std::size_t, const char*>{6 + 1, "20.5"},
                               {2, "2014/01/01\r\n00:04:01"},
                               {0, "2014/01/01\r\n00:00:01"},
                               {6, "19.1"}}) {
        std::vector<PlotLabel> wrong = labels;
        wrong[index].text = text;
        EXPECT_FALSE(test::labelsDrawn(img, {0, 0}, wrong, kBack)) << text;
    }
}

// The stand-in fonts once drew "℃" as a blank: the caption must have ink between its
// brackets.
TEST_F(CPlotTest, TheDegreeSignOfTheUnitCaptionIsDrawn) {
    auto ink = [](const char* text) {
        const PlotLabel l{text, 0.0, {0, 0, 80, 30}, LabelAlign::Left, false, kBlack};
        QPixmap pix(80, 30);
        pix.fill(kBack);
        {
            QPainter p(&pix);
            CPlot::DrawLabel(p, l);
        }
        const QImage img = pix.toImage();
        return static_cast<int>(img.width() * img.height()) - test::pixelsOf(img, img.rect(), kBack);
    };
    EXPECT_GT(ink("(℃)"), ink("( )") + 10);
}

TEST_F(CPlotTest, LinesAreClippedToThePlot) {
    plot.SetAutoScale(false);
    plot.TimeAxis().SetRange(0, 600);
    plot.LeftAxis().SetRange(0, 10);
    // Far above the axis: the line runs off the top and must not cross the title band.
    plot.AppendSample(0, 0, 5);
    plot.AppendSample(0, 300, 50);
    plot.AppendSample(0, 600, 5);
    const QImage img = plot.renderImage();
    EXPECT_GT(test::pixelsOf(img, plotArea(), kTemp), 100);
    // Above the plot only the legend's short stroke has the colour.
    const QRect above(0, 0, 900, 50);
    const QRect legend = test::toQRect(plot.lastFrame().layout.legend);
    EXPECT_EQ(test::pixelsOf(img, above, kTemp),
              test::pixelsOf(img, legend.intersected(above), kTemp));
    EXPECT_GT(test::pixelsOf(img, legend, kTemp), 0);
}

TEST_F(CPlotTest, AGapInTheReadingsIsNotBridged) {
    plot.SetAutoScale(false);
    plot.TimeAxis().SetRange(0, 800);
    plot.LeftAxis().SetRange(0, 100);
    for (int t : {0, 100, 200}) plot.AppendSample(0, t, 50);
    plot.Series(0)->Append(600, 50, true);
    plot.AppendSample(0, 800, 50);
    const QImage img = plot.renderImage();
    // Pixel columns 250…650 hold the times 200…600 at one pixel a second.
    EXPECT_EQ(test::pixelsOf(img, QRect(260, 52, 380, 496), kTemp), 0);
    EXPECT_GT(test::pixelsOf(img, QRect(60, 52, 180, 496), kTemp), 100);
    EXPECT_GT(test::pixelsOf(img, QRect(660, 52, 180, 496), kTemp), 100);
}

TEST_F(CPlotTest, DragZoomsAndDoubleClickResets) {
    plot.EnableMouseZoom(true);
    plot.TimeAxis().SetRange(0, 800);
    for (int i = 0; i <= 10; ++i) plot.AppendSample(0, i * 80, 20.0 + i * 0.5);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.repaint();
    ASSERT_EQ(plot.model().LeftAxis().range(), (AxisRange{19, 26}));

    // A 9-pixel-wide drag changes nothing.
    QTest::mousePress(&plot, Qt::LeftButton, {}, QPoint(300, 100));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, QPoint(309, 300));
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{0, 800}));

    QTest::mousePress(&plot, Qt::LeftButton, {}, QPoint(250, 50));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, QPoint(650, 300));
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{200, 600}));
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{22.5, 26}));
    EXPECT_FALSE(plot.model().autoScale());
    EXPECT_EQ(plot.lastFrame().timeLabels.front().value, 200);  // repainted at once

    QTest::mouseDClick(&plot, Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{0, 800}));
    EXPECT_EQ(plot.LeftAxis().range(), (AxisRange{19, 26}));
    EXPECT_TRUE(plot.model().autoScale());
}

TEST_F(CPlotTest, WithoutMouseZoomTheMouseChangesNothing) {
    plot.TimeAxis().SetRange(0, 800);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    QTest::mousePress(&plot, Qt::LeftButton, {}, QPoint(250, 50));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, QPoint(650, 300));
    QTest::mouseDClick(&plot, Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_EQ(plot.TimeAxis().range(), (AxisRange{0, 800}));
    EXPECT_TRUE(plot.model().autoScale());
    EXPECT_FALSE(firstZoom);
}

}  // namespace
