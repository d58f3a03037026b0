// The real-time page and its tiles against a simulated node, and their paging.
#include "SimServer.h"
#include "UiFixture.h"
#include "app/CVorn_TH_Main_Dlg.h"
#include "db/DbSession.h"

#include <QLineEdit>
#include <QPushButton>
#include "settings/CVorn_TH_IDSet_Dlg.h"
#include "views/CVorn_TH_ID_Show_ChildDlg.h"
#include "views/CVorn_TH_Main_RealData_ChildDlg.h"
#include "views/TileLayout.h"
#include "widgets/CIconButton.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

// Pixels of the canvas inside a box that are close to a colour.
int pixelsNear(const QImage& img, const QRect& box, Rgb want, int tolerance = 12) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - want.r) <= tolerance &&
                std::abs(c.green() - want.g) <= tolerance &&
                std::abs(c.blue() - want.b) <= tolerance)
                ++n;
        }
    return n;
}

const QRect kTempValueBox(tile::kValueX, tile::kTempY, 56, 26);
const QRect kRhValueBox(tile::kValueX, tile::kRhY, 56, 26);
const QRect kFooterBox(0, tile::kFooterTop, tile::kCanvasWidth,
                       tile::kCanvasHeight - tile::kFooterTop);

class RealDataPageTest : public test::UiFixture {
protected:
    // A node that answers at once, polled every 50 ms; two unanswered reads make a fault.
    void useSimulator(SimServer& sim) {
        ASSERT_TRUE(sim.start());
        setKey("基本参数", "数据通信端口", sim.slavePath());
        setKey("基本参数", "轮询数据时间毫秒", "50");
        setKey("通信中断设置", "中断次数", "2");
        setKey("通信中断设置", "失败发送次数", "0");
    }
    static CVorn_TH_Main_RealData_ChildDlg* page(CVorn_TH_RecorderDlg& w) {
        return w.pageContainer()->realDataPage();
    }
};

TEST_F(RealDataPageTest, TileGoesFromNoDeviceToLiveValuesToCommunicationFault) {
    makeDatabase();
    SimServer sim(NodeSim(1));
    sim.withNode([](NodeSim& n) { n.setLiveModel({23.4, 56.7, 0.0, 0.0, 600.0, 0.0}); });
    // The node hears the page's identification request but does not answer it yet.
    sim.setSilent(true);
    useSimulator(sim);
    auto w = open();
    CVorn_TH_ID_Show_ChildDlg* tile = page(*w)->tile(0);
    ASSERT_TRUE(tile->isVisible());

    ASSERT_TRUE(test::pumpUntil([&] { return sim.lineCounters().bytesIn > 0; }));
    EXPECT_EQ(tile->pointIndex(), -1);
    TileContent c = tile->content();
    EXPECT_EQ(c.title, "无设备连接");
    EXPECT_TRUE(c.showFault);
    EXPECT_FALSE(c.showValues);

    // Asked again, as after a replug, the node answers.
    sim.setSilent(false);
    w->app().link().RequestNodeId();
    ASSERT_TRUE(test::pumpUntil([&] { return tile->content().showValues; }))
        << tile->content().title;
    EXPECT_EQ(tile->pointIndex(), 0);
    c = tile->content();
    EXPECT_EQ(c.title, "监测点1");
    EXPECT_EQ(c.tempText, "23.4");
    EXPECT_EQ(c.rhText, "56.7");
    EXPECT_EQ(c.tempColour, tile::kNormal);  // node limits 5.0..35.0 °C, 20..80 %RH
    EXPECT_FALSE(c.showFault);
    const QImage live = tile->renderCanvas();
    EXPECT_GT(pixelsNear(live, kTempValueBox, tile::kNormal), 10);
    EXPECT_EQ(pixelsNear(live, kFooterBox, {0, 0, 0}, 40), 0);

    sim.setSilent(true);
    ASSERT_TRUE(test::pumpUntil([&] { return tile->content().showFault; }, 10s));
    c = tile->content();
    EXPECT_EQ(c.title, "监测点1");  // the binding stays
    EXPECT_FALSE(c.showValues);
    const QImage fault = tile->renderCanvas();
    EXPECT_GT(pixelsNear(fault, kFooterBox, {0, 0, 0}, 40), 10);
    EXPECT_EQ(pixelsNear(fault, kTempValueBox, tile::kNormal), 0);
}

TEST_F(RealDataPageTest, ValuesAtTheirLimitsAreDrawnInTheAlarmColour) {
    SimServer sim(NodeSim(1));
    sim.withNode([](NodeSim& n) {
        NodeSettings s = n.settings();
        s.tempUp = 250;  // 25.0 °C: the reading below sits exactly on it
        s.rhLow = 400;   // 40.0 %RH: the humidity is inside
        n.setSettings(s);
        n.setLiveModel({25.0, 50.0, 0.0, 0.0, 600.0, 0.0});
    });
    useSimulator(sim);
    auto w = open();
    CVorn_TH_ID_Show_ChildDlg* tile = page(*w)->tile(0);
    ASSERT_TRUE(test::pumpUntil(
        [&] { return w->app().points()[0].TempWarnUp == 25.0f && tile->content().showValues; }));
    const TileContent c = tile->content();
    EXPECT_EQ(c.tempText, "25.0");
    EXPECT_EQ(c.tempColour, tile::kAlarm);
    EXPECT_EQ(c.rhColour, tile::kNormal);

    const QImage canvas = tile->renderCanvas();
    EXPECT_GT(pixelsNear(canvas, kTempValueBox, tile::kAlarm), 10);
    EXPECT_EQ(pixelsNear(canvas, kTempValueBox, tile::kNormal), 0);
    EXPECT_GT(pixelsNear(canvas, kRhValueBox, tile::kNormal), 10);
    // The tile on screen is the canvas stretched: its value area is reddish too.
    const QImage shown = tile->grab().toImage();
    const double sx = shown.width() / 160.0;
    const double sy = shown.height() / 120.0;
    const QRect box(int(kTempValueBox.x() * sx), int(kTempValueBox.y() * sy),
                    int(kTempValueBox.width() * sx), int(kTempValueBox.height() * sy));
    int reddish = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor px = shown.pixelColor(x, y);
            reddish += (px.red() > 150 && px.green() < 110 && px.blue() < 110) ? 1 : 0;
        }
    EXPECT_GT(reddish, 3);
}

TEST_F(RealDataPageTest, DoubleClickNeedsPermissionThenAPoint) {
    auto w = open();
    CVorn_TH_ID_Show_ChildDlg* tile = page(*w)->tile(0);
    ASSERT_TRUE(tile->isVisible());
    const std::size_t before = m_ops.messages().size();

    QTest::mouseDClick(tile, Qt::LeftButton);
    auto msgs = m_ops.messages();
    ASSERT_EQ(msgs.size(), before + 1);
    EXPECT_EQ(msgs.back().text, "登录相关权限用户才能进行该操作！");
    EXPECT_EQ(msgs.back().caption, "没有权限！");

    w->app().UserLevel() = 1;
    QTest::mouseDClick(tile, Qt::LeftButton);
    msgs = m_ops.messages();
    ASSERT_EQ(msgs.size(), before + 2);
    EXPECT_EQ(msgs.back().text, "无设备连接");

    // Bound as the link binds it: now the point settings dialog opens.
    w->notifier().tileBound(0, 0);
    EXPECT_EQ(tile->pointIndex(), 0);
    int shownPoint = -1;
    auto seen = test::handleNextModal([&](QWidget* d) {
        ASSERT_NE(qobject_cast<CVorn_TH_IDSet_Dlg*>(d), nullptr) << d->metaObject()->className();
        shownPoint = tile->pointIndex();
    });
    QTest::mouseDClick(tile, Qt::LeftButton);
    EXPECT_TRUE(*seen);
    EXPECT_EQ(shownPoint, 0);
    EXPECT_EQ(m_ops.messages().size(), before + 2);
}

TEST_F(RealDataPageTest, OnePointShowsOneTileInTheMiddleOfTheTopRow) {
    auto w = open();
    CVorn_TH_Main_RealData_ChildDlg* p = page(*w);
    EXPECT_EQ(p->pointCount(), 1);
    EXPECT_EQ(p->pageCount(), 1);
    const TileLayout want = LayoutTiles(1, 1, p->width(), p->height());
    const TileRect r = want.rects[0];
    EXPECT_EQ(p->tile(0)->geometry(), QRect(r.left, r.top, r.width(), r.height()));
    for (int k = 1; k < kTilesPerPage; ++k) EXPECT_FALSE(p->tile(k)->isVisible()) << k;
    EXPECT_FALSE(p->prevButton()->isVisible());
    EXPECT_FALSE(p->nextButton()->isVisible());
    // Rounded corners: the tile's own corner pixel is outside its shape.
    EXPECT_FALSE(p->tile(0)->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(p->tile(0)->mask().contains(p->tile(0)->rect().center()));
}

TEST_F(RealDataPageTest, PagingButtonsWalkThePagesWithinTheirBounds) {
    auto w = open();
    CVorn_TH_Main_RealData_ChildDlg* p = page(*w);
    auto visibleTiles = [&] {
        int n = 0;
        for (int k = 0; k < kTilesPerPage; ++k) n += p->tile(k)->isVisible() ? 1 : 0;
        return n;
    };
    const TileRect prev = PrevButtonRect(p->width(), p->height());
    EXPECT_EQ(p->prevButton()->geometry(), QRect(prev.left, prev.top, 50, 50));

    p->setPointCount(21);
    EXPECT_EQ(p->pageCount(), 2);
    EXPECT_EQ(visibleTiles(), 20);
    EXPECT_TRUE(p->prevButton()->isVisible());
    EXPECT_TRUE(p->nextButton()->isVisible());

    QTest::mouseClick(p->prevButton(), Qt::LeftButton);  // already on page 1
    EXPECT_EQ(p->curPage(), 1);
    EXPECT_EQ(visibleTiles(), 20);

    QTest::mouseClick(p->nextButton(), Qt::LeftButton);
    EXPECT_EQ(p->curPage(), 2);
    EXPECT_EQ(visibleTiles(), 1);
    const TileRect alone = LayoutTiles(21, 2, p->width(), p->height()).rects[0];
    EXPECT_EQ(p->tile(0)->geometry(), QRect(alone.left, alone.top, alone.width(), alone.height()));

    QTest::mouseClick(p->nextButton(), Qt::LeftButton);  // no page 3
    EXPECT_EQ(p->curPage(), 2);
    EXPECT_EQ(visibleTiles(), 1);

    QTest::mouseClick(p->prevButton(), Qt::LeftButton);
    EXPECT_EQ(p->curPage(), 1);
    EXPECT_EQ(visibleTiles(), 20);

    p->setPointCount(40);
    QTest::mouseClick(p->nextButton(), Qt::LeftButton);
    EXPECT_EQ(p->curPage(), 2);
    EXPECT_EQ(visibleTiles(), 20);

    p->setPointCount(0);  // back to page 1, nothing to show
    EXPECT_EQ(p->curPage(), 1);
    EXPECT_EQ(visibleTiles(), 0);
    EXPECT_FALSE(p->prevButton()->isVisible());
    EXPECT_FALSE(p->nextButton()->isVisible());
}

}  // namespace

TEST_F(RealDataPageTest, PointSettingsFromTheTileReachTheNodeAndComeBack) {
    makeDatabase();
    SimServer sim(NodeSim(1));
    sim.withNode([](NodeSim& n) { n.setLiveModel({23.4, 56.7, 0.0, 0.0, 600.0, 0.0}); });
    useSimulator(sim);
    auto w = open();
    CVorn_TH_ID_Show_ChildDlg* tile = page(*w)->tile(0);
    ASSERT_TRUE(test::pumpUntil([&] { return tile->content().showValues; }));
    w->app().UserLevel() = 1;

    // The operator types a new upper temperature limit and a new name, then OK.
    auto seen = test::handleNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<CVorn_TH_IDSet_Dlg*>(d);
        ASSERT_NE(dlg, nullptr);
        test::typeInto(dlg->findChild<QLineEdit*>("edit1094"), "25.3");
        test::typeInto(dlg->findChild<QLineEdit*>("edit1095"), "-5");
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::mouseDClick(tile, Qt::LeftButton);
    ASSERT_TRUE(*seen);

    // The node stored what it was sent (252 tenths); its read-back is what the program keeps.
    ASSERT_TRUE(test::pumpUntil([&] {
        int16_t up = 0;
        sim.withNode([&](NodeSim& n) { up = n.settings().tempUp; });
        return up == 252;
    }));
    ASSERT_TRUE(test::pumpUntil([&] { return w->app().points()[0].TempWarnUp == 25.2f; }));
    EXPECT_FLOAT_EQ(w->app().points()[0].TempWarnLow, -5.0f);
    ASSERT_TRUE(test::pumpUntil([&] {
        DbSession s;
        Recordset rs = s.db().Execute("SELECT TempWarnUp FROM Monitor_ID WHERE ID = 1");
        return !rs.isNull() && rs.get("TempWarnUp") == "25.2";
    }));
    // The tile judges against the new limits: 23.4 is inside 25.2 / -5.
    EXPECT_TRUE(tile->content().showValues);
    EXPECT_EQ(tile->content().tempColour, tile::kNormal);

    // A name change is stored and shown on the tile at once.
    auto renamed = test::handleNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<CVorn_TH_IDSet_Dlg*>(d);
        ASSERT_NE(dlg, nullptr);
        test::typeInto(dlg->findChild<QLineEdit*>("edit1007"), QString::fromUtf8("冷库'A\""));
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::mouseDClick(tile, Qt::LeftButton);
    ASSERT_TRUE(*renamed);
    EXPECT_EQ(tile->content().title, "冷库'A\"");
    DbSession s;
    EXPECT_EQ(s.db().Execute("SELECT ID_Name FROM Monitor_ID WHERE ID = 1").get("ID_Name"),
              "冷库'A\"");
}
