// The history curve page offscreen over a real database file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include "CurveImageChecks.h"
#include "UiTestSupport.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "support/ManualClock.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "views/CVorn_TH_Main_HisCurve_ChildDlg.h"
#include "views/CVorn_TH_Main_HisCurve_Show_ChildDlg.h"
#include "views/CVorn_TH_Main_HisCurve_State_ChildDlg.h"
#include "views/SaveTimeReader.h"
#include "views/curve/CurveTime.h"
#include "support/LocalTime.h"

using namespace vth;
using RealtimeCurve::AxisRange;

namespace {

const QColor kTemp(210, 0, 6);
const QColor kHum(6, 168, 83);
const QColor kBack(229, 229, 229);

using test::local;

double curve(std::time_t t) {
    return double(RealtimeCurve::ToCurveSeconds(t));
}

class HisCurvePageTest : public ::testing::Test {
protected:
    HisCurvePageTest() : clock(local(2016, 5, 2, 15, 30, 0)), app(ops) {
        test::useDesignFonts();
        test::makeInstalledDatabase();
        app.LoadPoints();
    }
    ~HisCurvePageTest() override {
        page.reset();
        MainConnection().Close();
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    // `count` rows of point `id`, a minute apart from 2016-05-01 00:00:00, a gentle wave.
    void insertRows(int id, int count, const std::map<int, double>& temps = {}) {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
        const std::time_t start = local(2016, 5, 1, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
            const auto it = temps.find(i);
            const double t = it != temps.end() ? it->second : 20.0 + (i % 10) * 0.2;
            ASSERT_FALSE(s.db()
                             .Execute(sql::kInsertTHData,
                                      {std::int64_t{id}, SaveTimeText(start + i * 60), t,
                                       50.0 + (i % 5)})
                             .isNull());
        }
        ASSERT_FALSE(s.db().Execute(sql::kCommit).isNull());
    }

    void open() {
        page = std::make_unique<CVorn_TH_Main_HisCurve_ChildDlg>(app, nullptr, clock);
        page->resize(1000, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Presses the query button and waits until the query's texts are shown.
    void query() {
        QPushButton* button = panel()->queryButton();
        ASSERT_TRUE(button->isEnabled());
        const auto before = frame()->queryThread().finished();
        button->click();
        ASSERT_TRUE(test::pumpUntil([&] {
            return frame()->queryThread().finished() > before && button->isEnabled();
        }));
    }

    CVorn_TH_Main_HisCurve_Show_ChildDlg* frame() const { return page->chartFrame(); }
    CVorn_TH_Main_HisCurve_State_ChildDlg* panel() const { return page->controlPanel(); }
    QString label(const char* name) const {
        return panel()->findChild<QLabel*>(QString::fromUtf8(name))->text();
    }
    template <typename W>
    W* child(const char* name) const {
        return panel()->findChild<W*>(QString::fromUtf8(name));
    }
    QImage image() {
        frame()->plot()->repaint();
        return page->grab().toImage();
    }
    QRect plotArea() const {
        const QPoint at = frame()->plot()->mapTo(page.get(), QPoint(0, 0));
        return test::toQRect(frame()->plot()->lastFrame().layout.plot)
            .translated(at)
            .adjusted(2, 2, -2, -2);
    }

    test::TempDir dir{true};
    test::ManualClock clock;
    test::RecordingNotifier ops;
    Recorder app;
    std::unique_ptr<CVorn_TH_Main_HisCurve_ChildDlg> page;
};

TEST_F(HisCurvePageTest, APeriodIsDrawnWithItsStatisticsLabelsAndColours) {
    insertRows(1, 300);
    insertRows(2, 300, {{0, 90.0}});
    open();
    QComboBox* selector = panel()->pointSelector();
    ASSERT_EQ(selector->count(), 256);
    EXPECT_EQ(selector->itemText(0), QStringLiteral("当前设备ID"));
    EXPECT_EQ(selector->itemText(1), QStringLiteral("设备ID-1"));
    EXPECT_EQ(selector->currentIndex(), 1);  // the point last identified: index 0

    panel()->setPeriod(local(2016, 5, 1, 1, 0, 0), local(2016, 5, 1, 2, 0, 0));
    query();
    // 01:00:00 … 02:00:00 inclusive: 61 rows of point 1 only.
    EXPECT_EQ(frame()->plot()->Series(0)->count(), 61);
    EXPECT_EQ(frame()->plot()->TimeAxis().range(),
              (AxisRange{curve(local(2016, 5, 1, 1, 0, 0)), curve(local(2016, 5, 1, 2, 0, 0))}));
    EXPECT_EQ(frame()->plot()->model().title(), "当前设备: 监测点1");
    EXPECT_EQ(label("labelMin"), QStringLiteral("20.0℃ ， 50.0%"));
    EXPECT_EQ(label("labelMax"), QStringLiteral("21.8℃ ， 54.0%"));
    EXPECT_FALSE(label("labelAvg").isEmpty());
    EXPECT_TRUE(ops.messages().empty());

    const QImage img = image();
    EXPECT_GT(test::pixelsOf(img, plotArea(), kTemp), 100);
    EXPECT_GT(test::pixelsOf(img, plotArea(), kHum), 100);
    const auto& f = frame()->plot()->lastFrame();
    EXPECT_EQ(f.timeLabels.front().text, "2016/05/01\r\n01:00:00");
    EXPECT_EQ(f.timeLabels.back().text, "2016/05/01\r\n02:00:00");
    const QPoint at = frame()->plot()->mapTo(page.get(), QPoint(0, 0));
    std::vector<RealtimeCurve::PlotLabel> labels = test::allLabels(f);
    EXPECT_TRUE(test::labelsDrawn(img, at, labels, kBack));
    labels[0].text = "2016/05/01\r\n01:00:01";
    EXPECT_FALSE(test::labelsDrawn(img, at, labels, kBack));
}

// Over 3600 rows a single hot minute and a single cold minute both reach the curve, and
// the statistics name them.
TEST_F(HisCurvePageTest, AllTimeThinnedKeepsTheSpikeAndTheDip) {
    insertRows(1, 3600, {{1000, 60.0}, {2500, -20.0}});
    open();
    child<QCheckBox>("checkAllTime")->click();
    query();
    const auto samples = frame()->plot()->Series(0)->Snapshot();
    EXPECT_LE(samples.size(), 600u);
    EXPECT_GE(samples.size(), 300u);
    EXPECT_EQ(label("labelMax").left(5), QStringLiteral("60.0℃"));
    EXPECT_EQ(label("labelMin").left(6), QStringLiteral("-20.0℃"));

    // Fitted to -21 … 61: the spike reaches the top tenth of the plot, the dip the bottom.
    const QImage img = image();
    const QRect area = plotArea();
    const int tenth = area.height() / 10;
    EXPECT_GT(test::pixelsOf(img, QRect(area.left(), area.top(), area.width(), tenth), kTemp), 0);
    EXPECT_GT(test::pixelsOf(img, QRect(area.left(), area.bottom() - tenth, area.width(), tenth),
                             kTemp),
              0);
}

TEST_F(HisCurvePageTest, AnEndNotAfterTheStartIsRefusedAndNothingChanges) {
    insertRows(1, 10);
    open();
    child<QCheckBox>("checkAllTime")->click();
    query();
    ASSERT_EQ(frame()->plot()->Series(0)->count(), 10);
    child<QCheckBox>("checkAllTime")->click();
    const std::time_t t = local(2016, 5, 1, 0, 5, 0);
    panel()->setPeriod(t, t);
    const auto before = frame()->queryThread().finished();
    panel()->queryButton()->click();
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, "请选择正确的查询时间!\n结束时间必须大于开始时间!");
    EXPECT_EQ(ops.messages()[0].caption, "注意");
    EXPECT_EQ(frame()->plot()->Series(0)->count(), 10);
    EXPECT_TRUE(panel()->queryButton()->isEnabled());
    EXPECT_FALSE(frame()->queryThread().busy());
    EXPECT_EQ(frame()->queryThread().finished(), before);
}

TEST_F(HisCurvePageTest, APeriodWithoutRowsShowsTheLastTwelveHours) {
    insertRows(1, 10);
    open();
    panel()->setPeriod(local(2016, 4, 1, 0, 0, 0), local(2016, 4, 2, 0, 0, 0));
    query();
    EXPECT_EQ(frame()->plot()->Series(0)->count(), 0);
    const double now = curve(clock.wallNow());
    EXPECT_EQ(frame()->plot()->TimeAxis().range(), (AxisRange{now - 43200, now}));
    for (const char* name : {"labelMin", "labelMax", "labelAvg"})
        EXPECT_TRUE(label(name).isEmpty()) << name;
    EXPECT_EQ(test::pixelsOf(image(), plotArea(), kTemp), 0);
}

TEST_F(HisCurvePageTest, TheFirstSelectorEntryQueriesThePointLastIdentified) {
    insertRows(1, 5);
    insertRows(3, 7);
    app.points().CurPointIndex = 2;
    open();
    EXPECT_EQ(panel()->pointSelector()->currentIndex(), 3);
    panel()->pointSelector()->setCurrentIndex(0);
    child<QCheckBox>("checkAllTime")->click();
    query();
    EXPECT_EQ(frame()->boundPoint(), 2);
    EXPECT_EQ(frame()->plot()->Series(0)->count(), 7);
    EXPECT_EQ(frame()->plot()->model().title(), "当前设备: 监测点3");
}

TEST_F(HisCurvePageTest, TheAllTimeSwitchLocksThePickersAndGivesThemBack) {
    open();
    const std::time_t a = local(2016, 3, 4, 5, 6, 7);
    const std::time_t b = local(2016, 3, 5, 5, 6, 7);
    panel()->setPeriod(a, b);
    auto* allTime = child<QCheckBox>("checkAllTime");
    allTime->click();
    EXPECT_TRUE(panel()->allTime());
    for (const char* name : {"dateStart", "timeStart", "dateEnd", "timeEnd"})
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    allTime->click();
    EXPECT_FALSE(panel()->allTime());
    for (const char* name : {"dateStart", "timeStart", "dateEnd", "timeEnd"})
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(panel()->pickedStart(), a);
    EXPECT_EQ(panel()->pickedEnd(), b);
}

TEST_F(HisCurvePageTest, EverySlideOutPresetsTodayUntilNow) {
    open();
    EXPECT_EQ(panel()->pickedStart(), clock.wallNow());  // first showing: both now
    panel()->setPeriod(local(2016, 3, 4, 5, 6, 7), local(2016, 3, 5, 5, 6, 7));
    panel()->OnMouseHover();
    EXPECT_TRUE(page->expanded());
    EXPECT_EQ(panel()->pickedStart(), local(2016, 5, 2, 0, 0, 0));
    EXPECT_EQ(panel()->pickedEnd(), local(2016, 5, 2, 15, 30, 0));
    // A period chosen while out is kept until the panel slides out again.
    panel()->setPeriod(local(2016, 3, 4, 5, 6, 7), local(2016, 3, 5, 5, 6, 7));
    panel()->OnMouseLeave(panel()->queryButton());
    EXPECT_EQ(panel()->pickedStart(), local(2016, 3, 4, 5, 6, 7));
    panel()->OnMouseLeave(nullptr);
    EXPECT_FALSE(page->expanded());
    panel()->OnMouseHover();
    EXPECT_EQ(panel()->pickedStart(), local(2016, 5, 2, 0, 0, 0));
}

TEST_F(HisCurvePageTest, AxisLimitsAlsoBecomeTheHomeOfAZoomReset) {
    insertRows(1, 100);
    open();
    child<QCheckBox>("checkAutoScale")->click();
    auto* lo = child<QLineEdit>("editTempMin");
    auto* hi = child<QLineEdit>("editTempMax");
    lo->setText(QStringLiteral("15"));
    hi->setText(QStringLiteral("25"));
    QTest::keyClick(hi, Qt::Key_Return);
    EXPECT_EQ(frame()->plot()->LeftAxis().range(), (AxisRange{15, 25}));
    EXPECT_EQ(frame()->plot()->LeftAxis().homeRange(), (AxisRange{15, 25}));

    child<QCheckBox>("checkAllTime")->click();
    query();
    EXPECT_EQ(frame()->plot()->LeftAxis().range(), (AxisRange{15, 25}));  // auto-scale off
    // Zoomed into the upper left quarter, then back with a double-click.
    RealtimeCurve::CPlot* plot = frame()->plot();
    plot->repaint();
    const QRect r = test::toQRect(plot->lastFrame().layout.plot);
    QTest::mousePress(plot, Qt::LeftButton, {}, r.topLeft());
    QTest::mouseRelease(plot, Qt::LeftButton, {}, r.topLeft() + QPoint(r.width() / 2, r.height() / 2));
    EXPECT_NEAR(plot->LeftAxis().range().min, 20.0, 0.1);
    EXPECT_EQ(plot->LeftAxis().range().max, 25.0);
    QTest::mouseDClick(plot, Qt::LeftButton, {}, r.center());
    EXPECT_EQ(plot->LeftAxis().range(), (AxisRange{15, 25}));
}

}  // namespace
