// The real-time curve page offscreen, its sampling paced by a clock the test moves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "CurveImageChecks.h"
#include "UiFixture.h"
#include "UiTestSupport.h"
#include "app/CVorn_TH_Main_Dlg.h"
#include "link/Recorder.h"
#include "support/ManualClock.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "views/CVorn_TH_Main_HisCurve_ChildDlg.h"
#include "views/CVorn_TH_Main_RealCurve_ChildDlg.h"
#include "views/CVorn_TH_Main_RealCurve_Show_ChildDlg.h"
#include "views/CVorn_TH_Main_RealCurve_State_ChildDlg.h"
#include "views/curve/CurveTime.h"

using namespace vth;
using namespace std::chrono_literals;
using RealtimeCurve::AxisRange;

namespace {

const QColor kTemp(210, 0, 6);
const QColor kHum(6, 168, 83);
const QColor kBack(229, 229, 229);
// Noon, some years after the curve epoch.
constexpr std::time_t kStartOffset = 86400 * 2000 + 43200;

class RealCurvePageTest : public ::testing::Test {
protected:
    RealCurvePageTest()
        : clock(RealtimeCurve::CurveEpoch() + kStartOffset), app(ops) {
        test::useDesignFonts();
        for (int i = 0; i < kMaxPoints; ++i) {
            app.points()[static_cast<std::size_t>(i)].Id = static_cast<uint8_t>(i + 1);
            app.points()[static_cast<std::size_t>(i)].Name = "监测点" + std::to_string(i + 1);
        }
    }

    // The page at 1000 × 700, its shown texts counted.
    void make() {
        page = std::make_unique<CVorn_TH_Main_RealCurve_ChildDlg>(app, nullptr, clock);
        QObject::connect(frame(), &CVorn_TH_Main_RealCurve_Show_ChildDlg::textsReady, panel(),
                         [this] { ++shownPasses; });
        page->resize(1000, 700);
    }

    // Shown, its first pass done.
    void open() {
        make();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        ASSERT_TRUE(clock.settle(1));
        pumpTexts();
    }

    // One second of the clock, its pass, and the texts it handed over shown.
    void tick() {
        clock.advance(1s);
        ASSERT_TRUE(clock.settle(1));
        pumpTexts();
    }

    void pumpTexts() {
        const auto passes = frame()->sampler().passes();
        ASSERT_TRUE(test::pumpUntil([&] { return shownPasses >= passes; }));
    }

    void reading(std::size_t index, float t, float h) {
        app.points()[index].Temp = t;
        app.points()[index].RH = h;
        app.points()[index].LinkState = kOnline;
    }

    CVorn_TH_Main_RealCurve_Show_ChildDlg* frame() const { return page->chartFrame(); }
    CVorn_TH_Main_RealCurve_State_ChildDlg* panel() const { return page->controlPanel(); }
    QString label(const char* name) const {
        return panel()->findChild<QLabel*>(QString::fromUtf8(name))->text();
    }
    QLineEdit* edit(const char* name) const {
        return panel()->findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    double now() const { return double(RealtimeCurve::ToCurveSeconds(clock.wallNow())); }

    test::TempDir dir{true};
    test::ManualClock clock;
    test::RecordingNotifier ops;
    Recorder app;
    std::unique_ptr<CVorn_TH_Main_RealCurve_ChildDlg> page;
    std::uint64_t shownPasses = 0;  // texts the window thread has shown
};

TEST_F(RealCurvePageTest, APointThatAnswersIsPlottedWithItsTextsAndColours) {
    app.points().CurPointIndex = 2;  // the node of point 3 identified itself
    reading(2, 21.5, 45.0);
    open();

    // The selector shows the identified point, locked; the chart plots it.
    QComboBox* selector = panel()->pointSelector();
    EXPECT_EQ(selector->count(), 255);
    EXPECT_EQ(selector->itemText(254), QStringLiteral("设备ID-255"));
    EXPECT_EQ(selector->currentIndex(), 2);
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_EQ(frame()->boundPoint(), 2);
    EXPECT_EQ(frame()->plot()->model().title(), "当前设备: 监测点3");

    for (int i = 1; i <= 4; ++i) {
        reading(2, 21.5f + 0.5f * static_cast<float>(i % 3), 45.0f + static_cast<float>(i));
        tick();
    }
    EXPECT_EQ(label("labelCurrent"), QStringLiteral("22.0℃ ， 49.0%"));
    EXPECT_EQ(label("labelMax"), QStringLiteral("22.5℃ ， 49.0%"));
    EXPECT_EQ(label("labelMin"), QStringLiteral("21.5℃ ， 45.0%"));
    EXPECT_FALSE(label("labelAvg").isEmpty());

    // The look: both lines in their colours inside the chart, the labels of the last ten
    // minutes under it.
    frame()->plot()->repaint();
    const QImage img = page->grab().toImage();
    const QRect chart(frame()->plot()->mapTo(page.get(), QPoint(0, 0)), frame()->plot()->size());
    const QRect plotArea = test::toQRect(frame()->plot()->lastFrame().layout.plot)
                               .translated(chart.topLeft())
                               .adjusted(2, 2, -2, -2);
    EXPECT_GT(test::pixelsOf(img, plotArea, kTemp), 4);
    EXPECT_GT(test::pixelsOf(img, plotArea, kHum), 4);
    const auto& f = frame()->plot()->lastFrame();
    ASSERT_EQ(f.timeLabels.size(), 6u);
    EXPECT_EQ(f.timeLabels.back().value, now());
    EXPECT_EQ(f.timeLabels.front().text,
              RealtimeCurve::TimeLabelText(now() - 600));
    std::vector<RealtimeCurve::PlotLabel> labels = test::allLabels(f);
    EXPECT_TRUE(test::labelsDrawn(img, chart.topLeft(), labels, kBack));
    labels[5].text = RealtimeCurve::TimeLabelText(now() - 1);
    EXPECT_FALSE(test::labelsDrawn(img, chart.topLeft(), labels, kBack));
}

TEST_F(RealCurvePageTest, APointThatNeverAnswersScrollsWithEmptyTexts) {
    open();
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(frame()->plot()->Series(0)->count(), 0);
    EXPECT_EQ(frame()->plot()->TimeAxis().range(), (AxisRange{now() - 600, now()}));
    for (const char* name : {"labelCurrent", "labelMin", "labelMax", "labelAvg"})
        EXPECT_TRUE(label(name).isEmpty()) << name;
    frame()->plot()->repaint();
    const QImage img = page->grab().toImage();
    const QRect chart(frame()->plot()->mapTo(page.get(), QPoint(0, 0)), frame()->plot()->size());
    const QRect plotArea = test::toQRect(frame()->plot()->lastFrame().layout.plot)
                               .translated(chart.topLeft());
    EXPECT_EQ(test::pixelsOf(img, plotArea, kTemp), 0);
    EXPECT_EQ(test::pixelsOf(img, plotArea, kHum), 0);
}

TEST_F(RealCurvePageTest, SwitchingTheTemperatureLineOffEmptiesTheStatistics) {
    reading(0, 20.0, 50.0);
    open();
    tick();
    ASSERT_FALSE(label("labelMin").isEmpty());
    auto* check = panel()->findChild<QCheckBox*>(QStringLiteral("checkTemp"));
    check->click();
    EXPECT_FALSE(frame()->plot()->Series(0)->visible());
    tick();
    EXPECT_EQ(label("labelCurrent"), QStringLiteral("20.0℃ ， 50.0%"));
    for (const char* name : {"labelMin", "labelMax", "labelAvg"})
        EXPECT_TRUE(label(name).isEmpty()) << name;
    frame()->plot()->repaint();
    const QImage img = page->grab().toImage();
    const QRect chart(frame()->plot()->mapTo(page.get(), QPoint(0, 0)), frame()->plot()->size());
    const QRect plotArea = test::toQRect(frame()->plot()->lastFrame().layout.plot)
                               .translated(chart.topLeft());
    EXPECT_EQ(test::pixelsOf(img, plotArea, kTemp), 0);
    EXPECT_GT(test::pixelsOf(img, plotArea, kHum), 0);
}

TEST_F(RealCurvePageTest, AxisLimitsWithAutoScaleOff) {
    reading(0, 20.0, 50.0);
    open();
    EXPECT_FALSE(edit("editTempMin")->isEnabled());
    auto* autoScale = panel()->findChild<QCheckBox*>(QStringLiteral("checkAutoScale"));
    autoScale->click();
    EXPECT_TRUE(edit("editTempMin")->isEnabled());
    EXPECT_FALSE(frame()->plot()->model().autoScale());
    EXPECT_EQ(frame()->plot()->LeftAxis().range(), (AxisRange{0, 100}));

    // 30 … 10: refused, the axis stays.
    edit("editTempMin")->setText(QStringLiteral("30"));
    edit("editTempMax")->setText(QStringLiteral("10"));
    QTest::keyClick(edit("editTempMax"), Qt::Key_Return);
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages().back().text, "请输入正确的范围！");
    EXPECT_EQ(ops.messages().back().caption, "");
    EXPECT_EQ(frame()->plot()->LeftAxis().range(), (AxisRange{0, 100}));

    edit("editTempMin")->setText(QStringLiteral("10"));
    edit("editTempMax")->setText(QStringLiteral("30"));
    QTest::keyClick(edit("editTempMax"), Qt::Key_Return);
    EXPECT_EQ(frame()->plot()->LeftAxis().range(), (AxisRange{10, 30}));
    EXPECT_EQ(ops.messages().size(), 1u);

    // Equal humidity limits are refused too; something that is no number says nothing.
    edit("editHumMin")->setText(QStringLiteral("40"));
    edit("editHumMax")->setText(QStringLiteral("40"));
    QTest::keyClick(edit("editHumMax"), Qt::Key_Return);
    EXPECT_EQ(ops.messages().size(), 2u);
    edit("editHumMax")->setText(QStringLiteral("-"));
    panel()->OnAxisLimit(false);
    EXPECT_EQ(ops.messages().size(), 2u);
    EXPECT_EQ(frame()->plot()->RightAxis().range(), (AxisRange{0, 100}));

    // Auto-scale on again: the edits lock and the next paint fits the axis to the line.
    autoScale->click();
    EXPECT_FALSE(edit("editTempMin")->isEnabled());
    tick();
    frame()->plot()->repaint();
    EXPECT_EQ(frame()->plot()->LeftAxis().range(), (AxisRange{19, 21}));
}

TEST_F(RealCurvePageTest, ThePanelSlidesOutOnHoverAndBackWhenThePointerLeavesIt) {
    open();
    EXPECT_EQ(panel()->width(), 1);
    const int narrowPlot = frame()->plotRect().width();
    panel()->OnMouseHover();
    EXPECT_TRUE(panel()->expanded());
    EXPECT_EQ(panel()->width(), 250);
    EXPECT_EQ(panel()->x(), 750);
    EXPECT_EQ(frame()->width(), 750);
    EXPECT_LT(frame()->plotRect().width(), narrowPlot);
    EXPECT_EQ(frame()->plot()->geometry(), frame()->plotRect());
    // The margin of the first showing stays.
    EXPECT_EQ(frame()->frameRect().left(), 9);

    panel()->OnMouseLeave(panel()->pointSelector());  // onto its own selector
    EXPECT_TRUE(panel()->expanded());
    panel()->OnMouseLeave(frame()->plot());
    EXPECT_FALSE(panel()->expanded());
    EXPECT_EQ(panel()->width(), 1);
    EXPECT_EQ(frame()->plotRect().width(), narrowPlot);
}

TEST_F(RealCurvePageTest, ClosingThePageStopsAndJoinsTheSamplingThread) {
    open();
    EXPECT_TRUE(frame()->sampler().running());
    EXPECT_EQ(clock.waiting(), 1u);
    page.reset();
    EXPECT_EQ(clock.waiting(), 0u);
}

TEST_F(RealCurvePageTest, SamplingStartsAtTheFirstShowing) {
    page = std::make_unique<CVorn_TH_Main_RealCurve_ChildDlg>(app, nullptr, clock);
    page->resize(1000, 700);
    EXPECT_FALSE(frame()->sampler().running());
    EXPECT_EQ(frame()->sampler().passes(), 0u);
    page->show();
    ASSERT_TRUE(clock.settle(1));
    EXPECT_TRUE(frame()->sampler().running());
    EXPECT_EQ(frame()->sampler().passes(), 1u);
}

class CurvePagesInTheWindow : public test::UiFixture {};

TEST_F(CurvePagesInTheWindow, TheTwoCurvePagesTakeTheirPlacesAndEndWithTheWindow) {
    auto w = open();
    CVorn_TH_Main_Dlg* pages = w->pageContainer();
    EXPECT_EQ(pages->page(133), pages->realCurvePage());
    EXPECT_EQ(pages->page(134), pages->hisCurvePage());
    EXPECT_EQ(pages->page(133)->objectName(), QStringLiteral("CVorn_TH_Main_RealCurve_ChildDlg"));
    EXPECT_EQ(pages->page(134)->objectName(), QStringLiteral("CVorn_TH_Main_HisCurve_ChildDlg"));
    EXPECT_FALSE(pages->realCurvePage()->chartFrame()->sampler().running());

    w->ShowPage(133);
    EXPECT_TRUE(pages->realCurvePage()->isVisible());
    EXPECT_EQ(pages->realCurvePage()->geometry(), pages->rect());
    EXPECT_TRUE(pages->realCurvePage()->chartFrame()->sampler().running());
    ASSERT_TRUE(test::pumpUntil(
        [&] { return pages->realCurvePage()->chartFrame()->sampler().passes() > 0; }));
    w->ShowPage(134);
    EXPECT_FALSE(pages->realCurvePage()->isVisible());
    EXPECT_TRUE(pages->hisCurvePage()->isVisible());
    // The window goes with the sampling thread still running: it is stopped and joined.
    w.reset();
}

}  // namespace
