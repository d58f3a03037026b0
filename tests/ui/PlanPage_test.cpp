// The floor plan page, its plan view and its three dialogs driven like an operator, on a
// real database file and real picture files; what the view draws is checked on a
// rendered image of the page.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UiFixture.h"
#include "app/CVorn_TH_Main_Dlg.h"
#include "audit/AuditLog.h"
#include "link/Recorder.h"
#include "support/PlanRowsFixture.h"
#include "support/RecordRowsFixture.h"
#include "support/TestDatabase.h"
#include "views/CPlaneGraphControl.h"
#include "views/CVorn_TH_Main_Plan_ChildDlg.h"
#include "views/CVorn_TH_PlaneManageDlg.h"
#include "views/CVorn_TH_PlanTHIdManageDlg.h"
#include "views/PlanTexts.h"
#include "views/TileContent.h"
#include "widgets/UiFonts.h"

using namespace vth;
using namespace vth::PlaneGraph;
using namespace std::chrono_literals;

namespace {

constexpr Rgb kBlue{0, 135, 200};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kAlarmRed{210, 0, 6};
constexpr Rgb kWarningRed{255, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// Plan pictures, each one colour, far from every marker colour.
constexpr Rgb kBmpFill{200, 230, 200};
constexpr Rgb kPngFill{230, 200, 230};
constexpr Rgb kJpgFill{200, 200, 240};

bool near(const QColor& c, Rgb want, int tolerance) {
    return std::abs(c.red() - want.r) <= tolerance && std::abs(c.green() - want.g) <= tolerance &&
           std::abs(c.blue() - want.b) <= tolerance;
}

// The smallest rectangle holding every pixel of `box` close to the colour; null if none.
QRect boundsNear(const QImage& img, const QRect& box, Rgb want, int tolerance = 40) {
    QRect found;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (img.rect().contains(x, y) && near(img.pixelColor(x, y), want, tolerance))
                found |= QRect(x, y, 1, 1);
    return found;
}

int pixelsNear(const QImage& img, const QRect& box, Rgb want, int tolerance = 12) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (img.rect().contains(x, y) && near(img.pixelColor(x, y), want, tolerance))
                ++n;
    return n;
}

void savePicture(const std::string& path, Rgb fill, const char* format) {
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(fill.r, fill.g, fill.b));
    ASSERT_TRUE(img.save(QString::fromStdString(path), format)) << path;
}

// Where a text drawn in the plan view's font with its line's top-left corner at (x, y)
// puts its pixels of that colour, over a picture of `back`: the place the marker's offsets
// give, measured the same way as on the page.
QRect expectedTextBounds(const QString& text, int x, int y, Rgb colour, Rgb back) {
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(QColor(back.r, back.g, back.b));
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(DesignFont(QStringLiteral("华文楷体"), 12));
    p.setPen(QColor(colour.r, colour.g, colour.b));
    p.drawText(QRect(x, y, 700, 100), Qt::AlignLeft | Qt::AlignTop, text);
    p.end();
    return boundsNear(img, img.rect(), colour);
}

}  // namespace

// Rectangles in failure messages as their corners.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.left() << "," << r.top() << ")-(" << r.right() << "," << r.bottom() << ")";
}
QT_END_NAMESPACE

namespace {

template <typename W>
W* child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void click(QWidget* parent, const char* button) {
    QTest::mouseClick(child<QPushButton>(parent, button), Qt::LeftButton);
}

void clickRow(QTableWidget* list, int row) {
    const QRect cell = list->visualItemRect(list->item(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

std::vector<QStringList> listTexts(QTableWidget* list) {
    std::vector<QStringList> rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << (list->item(r, c) ? list->item(r, c)->text() : QString());
        rows.push_back(texts);
    }
    return rows;
}

class PlanPageTest : public test::UiFixture {
protected:
    ~PlanPageTest() override {
        m_page.reset();
        m_app.reset();
    }

    // Three plans with one picture of each kind; points 2, 3 and 4 on plans 1, 2 and 3.
    void threePlans() {
        makeDatabase();
        savePicture("plans/a.bmp", kBmpFill, "BMP");
        savePicture("plans/b.png", kPngFill, "PNG");
        savePicture("plans/c.jpg", kJpgFill, "JPG");
        test::seedPlans({{1, "一楼", "plans/a.bmp"}, {2, "二楼", "plans/b.png"},
                         {3, "三楼", "plans/c.jpg"}});
        test::placePoint(2, 1, 100, 110);
        test::placePoint(3, 2, 120, 130);
        test::placePoint(4, 3, 140, 150);
    }

    // The page on its own at 800 × 600, shown (which loads the plans).
    void openPage() {
        m_app = std::make_unique<Recorder>(m_ops);
        m_app->LoadPoints();
        m_page = std::make_unique<CVorn_TH_Main_Plan_ChildDlg>(*m_app);
        m_page->resize(800, 600);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    CPlaneGraphControl* view() { return m_page->planView(); }
    // The page and its program gone; what they said is counted from here on.
    void closePage() {
        m_page.reset();
        m_app.reset();
        m_seen = m_ops.messages().size();
    }
    std::string lastMessage() const {
        const auto all = messageTexts();
        return all.empty() ? std::string() : all.back();
    }
    std::vector<test::RecordingNotifier::Message> newMessages() const {
        auto all = m_ops.messages();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(m_seen));
        return all;
    }
    MonitorPoint& point(int id) { return m_app->points()[static_cast<std::size_t>(id - 1)]; }

    // A rendered image of the page, and the plan view's place in it.
    QImage pageImage() { return m_page->grab().toImage(); }
    QPoint viewOrigin() { return view()->geometry().topLeft(); }
    // A rectangle given in the view's coordinates, in the page's.
    QRect inPage(int x, int y, int w, int h) { return QRect(viewOrigin() + QPoint(x, y), QSize(w, h)); }
    QColor pageColourAt(const QImage& img, int viewX, int viewY) {
        return img.pixelColor(viewOrigin() + QPoint(viewX, viewY));
    }

    // Runs `open`, which opens a modal dialog, and hands the dialog to `drive`.
    void withDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& drive) {
        auto seen = test::handleNextModal(drive);
        open();
        ASSERT_TRUE(*seen);
    }

    std::unique_ptr<Recorder> m_app;
    std::unique_ptr<CVorn_TH_Main_Plan_ChildDlg> m_page;
    std::size_t m_seen = 0;
};

}  // namespace

TEST_F(PlanPageTest, PageFrameViewAndMenu) {
    threePlans();
    openPage();
    EXPECT_EQ(m_page->objectName(), "CVorn_TH_Main_Plan_ChildDlg");
    // 1 % / 3 % in, out to 98.5 % / 98 %; the view 2 pixels inside.
    EXPECT_EQ(m_page->frameRect(), QRect(QPoint(8, 18), QPoint(787, 587)));
    EXPECT_EQ(view()->geometry(), QRect(QPoint(10, 20), QPoint(785, 585)));
    const QImage img = pageImage();
    EXPECT_TRUE(near(img.pixelColor(400, 18), Rgb{51, 110, 143}, 30));  // the frame's top
    EXPECT_TRUE(near(img.pixelColor(400, 8), Rgb{229, 229, 229}, 2));  // the page around it

    QMenu* menu = m_page->contextMenu();
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"上一张", "下一张", "平面图管理", "监测点管理", "插入监测点"}));
}

TEST_F(PlanPageTest, NoPlansShowTheWhitePictureWithoutMarkersAndStepNowhere) {
    struct Case {
        const char* what;
        bool whiteBitmap;
        Rgb shown;
    };
    const Case cases[] = {
        {"WhiteBitmap.bmp missing: filled white", false, kWhite},
        {"WhiteBitmap.bmp there: its picture", true, Rgb{250, 250, 240}},
    };
    makeDatabase();
    test::placePoint(2, 1, 200, 150);  // placed on a plan that does not exist
    for (const Case& c : cases) {
        if (c.whiteBitmap)
            savePicture("WhiteBitmap.bmp", c.shown, "BMP");
        openPage();
        EXPECT_EQ(view()->PlanCount(), 0) << c.what;
        EXPECT_EQ(view()->CurrentPlan(), 0) << c.what;
        EXPECT_EQ(view()->Message(), "") << c.what;
        const QImage img = pageImage();
        const QRect whole = inPage(0, 0, view()->width(), view()->height());
        EXPECT_EQ(pixelsNear(img, whole, c.shown, 2), whole.width() * whole.height()) << c.what;

        m_page->OnPrevPlan();
        m_page->OnNextPlan();
        const auto messages = newMessages();
        ASSERT_EQ(messages.size(), 2u) << c.what;
        EXPECT_EQ(messages[0].text, "已是第一张平面图!");
        EXPECT_EQ(messages[0].caption, "注意");
        EXPECT_EQ(messages[1].text, "已是最后一张平面图!");
        EXPECT_EQ(messages[1].caption, "注意");
        EXPECT_EQ(view()->CurrentPlan(), 0);
        closePage();
    }
}

TEST_F(PlanPageTest, MenuStepsThroughThePlansAndEachShowsItsPicture) {
    threePlans();
    openPage();
    const struct {
        void (CVorn_TH_Main_Plan_ChildDlg::*step)();
        int plan;
        Rgb fill;
    } steps[] = {
        {nullptr, 1, kBmpFill},
        {&CVorn_TH_Main_Plan_ChildDlg::OnNextPlan, 2, kPngFill},
        {&CVorn_TH_Main_Plan_ChildDlg::OnNextPlan, 3, kJpgFill},
        {&CVorn_TH_Main_Plan_ChildDlg::OnNextPlan, 3, kJpgFill},  // "已是最后一张平面图!"
        {&CVorn_TH_Main_Plan_ChildDlg::OnPrevPlan, 2, kPngFill},
        {&CVorn_TH_Main_Plan_ChildDlg::OnPrevPlan, 1, kBmpFill},
        {&CVorn_TH_Main_Plan_ChildDlg::OnPrevPlan, 1, kBmpFill},  // "已是第一张平面图!"
    };
    for (const auto& s : steps) {
        if (s.step)
            (m_page.get()->*s.step)();
        EXPECT_EQ(view()->CurrentPlan(), s.plan);
        // A spot far from every marker shows the plan's picture, stretched over the view.
        const QImage img = pageImage();
        EXPECT_TRUE(near(pageColourAt(img, 600, 400), s.fill, 6)) << s.plan;
        EXPECT_TRUE(near(pageColourAt(img, view()->width() - 1, view()->height() - 1), s.fill, 6));
    }
    std::vector<std::string> texts;
    for (const auto& m : m_ops.messages()) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"已是最后一张平面图!", "已是第一张平面图!"}));
}

TEST_F(PlanPageTest, APlacedPointIsDrawnWithItsTextsAtTheirOffsets) {
    makeDatabase();
    savePicture("plans/a.bmp", kBmpFill, "BMP");
    test::seedPlans({{1, "一楼", "plans/a.bmp"}});
    test::placePoint(1, 1, 200, 150);
    openPage();
    ASSERT_EQ(view()->CurrentPlan(), 1);
    MonitorPoint& p = point(1);
    ASSERT_EQ(p.Name, "监测点1");  // seven GBK bytes: the name starts 28 pixels left
    p.TempWarnLow = 0.0f;
    p.TempWarnUp = 50.0f;
    p.RHWarnLow = 20.0f;
    p.RHWarnUp = 80.0f;

    const QRect nameBox = inPage(120, 157, 200, 17);     // rows of the name only
    const QRect valuesBox = inPage(100, 176, 260, 24);  // rows of the values only
    struct Case {
        const char* what;
        int32_t state;
        float temp, rh;
        Rgb marker;
        bool blueValues;  // some value text in the normal colour
        bool redText;     // a value over its limit, or the fault line
        const char* line;  // what the values' line reads
    };
    const Case cases[] = {
        {"online, 23.5 °C and 45.0 %RH", kOnline, 23.5f, 45.0f, kBlue, true, false, "23.5℃,45.0%"},
        {"online, temperature over its limit", kOnline, 60.0f, 45.0f, kBlue, true, true,
         "60.0℃,45.0%"},
        {"communication fault", kCommFault, kNoValue, kNoValue, kYellow, false, true, "通信连接故障！"},
        {"not polled yet", kNotPolled, kNoValue, kNoValue, kYellow, false, false, ""},
    };
    for (const Case& c : cases) {
        p.LinkState = c.state;
        p.Temp = c.temp;
        p.RH = c.rh;
        const QImage img = pageImage();
        // A filled circle of radius 5 centred on the placement.
        for (const QPoint d : {QPoint(0, 0), QPoint(-3, 0), QPoint(3, 0), QPoint(0, -3), QPoint(0, 3)})
            EXPECT_TRUE(near(pageColourAt(img, 200 + d.x(), 150 + d.y()), c.marker, 0))
                << c.what << " at " << d.x() << "," << d.y();
        EXPECT_FALSE(near(pageColourAt(img, 207, 150), c.marker, 40)) << c.what;
        EXPECT_FALSE(near(pageColourAt(img, 200, 143), c.marker, 40)) << c.what;

        // The name in the marker's colour, its line starting at (x − 4·7, y + 8).
        const QRect name = boundsNear(img, nameBox, c.marker).translated(-viewOrigin());
        EXPECT_EQ(name, expectedTextBounds("监测点1", 172, 158, c.marker, kBmpFill)) << c.what;

        // The values' line starts at (x − 45, y + 27).
        const QRect blue = boundsNear(img, valuesBox, kBlue).translated(-viewOrigin());
        const QRect red = boundsNear(img, valuesBox, kAlarmRed).translated(-viewOrigin());
        EXPECT_EQ(!blue.isNull(), c.blueValues) << c.what;
        EXPECT_EQ(!red.isNull(), c.redText) << c.what;
        const QRect drawn = blue | red;
        if (*c.line) {
            // Measured in the colour the line starts with; a second colour after it may
            // shift the other edges by an antialiased pixel.
            const QRect expected = expectedTextBounds(QString::fromUtf8(c.line), 155, 177,
                                                      c.redText ? kAlarmRed : kBlue, kBmpFill);
            EXPECT_EQ(drawn.left(), expected.left()) << c.what;
            EXPECT_NEAR(drawn.top(), expected.top(), 1) << c.what;
            EXPECT_NEAR(drawn.right(), expected.right(), 2) << c.what;
            EXPECT_NEAR(drawn.bottom(), expected.bottom(), 1) << c.what;
        }
        // Over its limit only the temperature turns red; the humidity after it stays blue.
        if (c.blueValues && c.redText) {
            EXPECT_GT(blue.left(), red.left() + 30) << c.what;
            EXPECT_LT(red.right(), blue.left()) << c.what;
        }
    }
}

TEST_F(PlanPageTest, AMissingPictureShowsTheRedWarningAndThePageKeepsWorking) {
    makeDatabase();
    savePicture("plans/b.png", kPngFill, "PNG");
    test::seedPlans({{1, "一楼", "plans/gone.bmp"}, {2, "二楼", "plans/b.png"}});
    test::placePoint(2, 1, 300, 200);
    openPage();
    ASSERT_EQ(view()->CurrentPlan(), 1);
    EXPECT_EQ(view()->Message(), "第1张平面图文件不存在!将采用默认白色背景图!\r\n请检查文件路径!");
    QImage img = pageImage();
    const QRect warning = boundsNear(img, inPage(0, 0, 600, 60), kWarningRed, 60);
    ASSERT_FALSE(warning.isNull());
    EXPECT_GE(warning.left() - viewOrigin().x(), 10);
    EXPECT_LE(warning.left() - viewOrigin().x(), 14);
    EXPECT_GE(warning.top() - viewOrigin().y(), 10);
    // Two lines: the second starts below the first.
    EXPECT_GT(warning.height(), 25);
    EXPECT_TRUE(near(pageColourAt(img, 600, 400), kWhite, 0));
    EXPECT_TRUE(near(pageColourAt(img, 300, 200), kYellow, 0));  // markers still drawn

    m_page->OnNextPlan();
    EXPECT_EQ(view()->Message(), "");
    img = pageImage();
    EXPECT_TRUE(boundsNear(img, inPage(0, 0, 600, 60), kWarningRed, 60).isNull());
    EXPECT_TRUE(near(pageColourAt(img, 600, 400), kPngFill, 6));

    // The file turns up: the next paint of plan 1 shows it.
    savePicture("plans/gone.bmp", kBmpFill, "BMP");
    m_page->OnPrevPlan();
    img = pageImage();
    EXPECT_EQ(view()->Message(), "");
    EXPECT_TRUE(near(pageColourAt(img, 600, 400), kBmpFill, 6));
    EXPECT_TRUE(m_ops.messages().empty());
}

TEST_F(PlanPageTest, AFileThatIsNoPictureIsNamedAsSuch) {
    makeDatabase();
    std::filesystem::create_directories("plans");
    m_dir.write("plans/broken.png", "not a picture");
    test::seedPlans({{1, "一楼", "plans/broken.png"}});
    openPage();
    (void)pageImage();
    EXPECT_EQ(view()->Message(), UnreadablePictureText(1));
    const int decodes = view()->decodeCount();
    (void)pageImage();
    (void)pageImage();
    EXPECT_EQ(view()->decodeCount(), decodes);
}

TEST_F(PlanPageTest, APictureIsDecodedOnceAndStretchedOnlyForANewSize) {
    threePlans();
    openPage();
    m_page->OnNextPlan();  // plan 2, the PNG
    (void)pageImage();
    const int decodes = view()->decodeCount();
    const int scales = view()->scaleCount();
    for (int i = 0; i < 3; ++i) {
        view()->repaint();
        (void)pageImage();
    }
    EXPECT_GT(view()->paintCount(), 3);
    EXPECT_EQ(view()->decodeCount(), decodes);
    EXPECT_EQ(view()->scaleCount(), scales);

    m_page->resize(700, 500);
    QImage img = pageImage();
    EXPECT_EQ(view()->decodeCount(), decodes);
    EXPECT_EQ(view()->scaleCount(), scales + 1);
    EXPECT_TRUE(near(pageColourAt(img, view()->width() - 1, view()->height() - 1), kPngFill, 6));

    // The file replaced: read again once, and the new picture shows.
    const auto stamp = std::filesystem::last_write_time("plans/b.png");
    savePicture("plans/b.png", kJpgFill, "PNG");
    std::filesystem::last_write_time("plans/b.png", stamp + 2s);
    img = pageImage();
    EXPECT_EQ(view()->decodeCount(), decodes + 1);
    EXPECT_TRUE(near(pageColourAt(img, 400, 300), kJpgFill, 6));
    (void)pageImage();
    EXPECT_EQ(view()->decodeCount(), decodes + 1);
}

TEST_F(PlanPageTest, LiveMarkersRepaintWhenTheLinkReportsAChangeOfAPlacedPoint) {
    makeDatabase();
    savePicture("plans/a.bmp", kBmpFill, "BMP");
    test::seedPlans({{1, "一楼", "plans/a.bmp"}});
    test::placePoint(2, 1, 200, 150);  // point 1 is the one the (absent) node would be
    auto w = open();
    w->ShowPage(137);
    auto* page = w->pageContainer()->planPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    CPlaneGraphControl* v = page->planView();
    ASSERT_EQ(v->CurrentPlan(), 1);
    MonitorPoint& p = w->app().points()[1];
    ASSERT_TRUE(test::pumpUntil([&] { return !page->repaintPending(); }));

    // A point not on the shown plan changes: nothing to repaint.
    const int scheduled = page->repaintsScheduled();
    std::thread([&] { w->notifier().pointChanged(2); }).join();
    ASSERT_TRUE(test::pumpUntil([&] { return m_ops.changes(2) == 1; }));
    EXPECT_EQ(page->repaintsScheduled(), scheduled);

    // The placed point comes online, as the link reports it from its own thread.
    const int paints = v->paintCount();
    std::thread([&] {
        p.Temp = 23.5f;
        p.RH = 45.0f;
        p.LinkState = kOnline;
        w->notifier().pointChanged(1);
    }).join();
    ASSERT_TRUE(test::pumpUntil([&] { return m_ops.changes(1) == 1; }));
    EXPECT_EQ(page->repaintsScheduled(), scheduled + 1);
    ASSERT_TRUE(test::pumpUntil([&] { return v->paintCount() > paints; }));
    const QImage img = page->grab().toImage();
    const QPoint o = v->geometry().topLeft();
    EXPECT_TRUE(near(img.pixelColor(o + QPoint(200, 150)), kBlue, 0));
    EXPECT_FALSE(boundsNear(img, QRect(o + QPoint(100, 176), QSize(260, 24)), kBlue).isNull());

    // A burst of changes shares one repaint.
    ASSERT_TRUE(test::pumpUntil([&] { return !page->repaintPending(); }));
    for (int i = 0; i < 50; ++i) w->notifier().pointChanged(1);
    EXPECT_EQ(page->repaintsScheduled(), scheduled + 2);
    EXPECT_TRUE(page->repaintPending());
}

TEST_F(PlanPageTest, APointIsPlacedByNameWhereTheMenuWasOpened) {
    makeDatabase();
    savePicture("plans/a.bmp", kBmpFill, "BMP");
    test::seedPlans({{1, "一楼", "plans/a.bmp"}});
    test::namePoint(2, "监测点1");  // two points of one name move together
    openPage();
    const std::size_t auditBefore = test::auditRows().size();

    struct Case {
        const char* what;
        QPoint inView;
        std::string placement;
    };
    const Case cases[] = {
        {"on the view's left edge: nothing placed", {0, 40}, "0,-1,-1"},
        {"on the view's top edge: nothing placed", {40, 0}, "0,-1,-1"},
        {"inside the view", {200, 150}, "1,200,150"},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(m_page.get(), Qt::RightButton, {}, viewOrigin() + c.inView);
        EXPECT_EQ(m_page->menuPoint(), (ViewPoint{c.inView.x(), c.inView.y()})) << c.what;
        EXPECT_TRUE(m_page->contextMenu()->isVisible()) << c.what;
        m_page->contextMenu()->hide();
        withDialog([&] { m_page->findChild<QAction*>("actPointInsert")->trigger(); },
                   [&](QWidget* dlg) {
                       EXPECT_EQ(dlg->windowTitle(), "添加监测点");
                       auto* combo = child<QComboBox>(dlg, "comboPoint");
                       ASSERT_EQ(combo->count(), 1);  // PointCount points
                       EXPECT_EQ(combo->currentText(), "监测点1");
                       click(dlg, "btnOk");
                   });
        EXPECT_EQ(test::placementOf(1), c.placement) << c.what;
        EXPECT_EQ(test::placementOf(2), c.placement) << c.what;
    }
    EXPECT_EQ(view()->planSlots().ShownPoints().size(), 2u);
    EXPECT_EQ(point(1).PlaneGraphX, 200);
    EXPECT_TRUE(near(pageColourAt(pageImage(), 200, 150), kYellow, 0));
    const auto audit = test::auditRows();
    ASSERT_EQ(audit.size(), auditBefore + 2);
    EXPECT_EQ(audit[auditBefore].entry.action, audit::kPlanPoint);
    EXPECT_EQ(audit[auditBefore].entry.pointId, 1);
    EXPECT_EQ(audit[auditBefore + 1].entry.pointId, 2);
    EXPECT_EQ(audit[auditBefore + 1].entry.newValue, "1,200,150");
}

TEST_F(PlanPageTest, APlanNameWithQuotesIsStoredExactly) {
    makeDatabase();
    // An apostrophe in the file's path; double quotes are the file chooser's list marks.
    savePicture("plans/o'hara b.png", kPngFill, "PNG");
    openPage();
    const QString name = QStringLiteral("O'Hara \"东\"楼'); --");
    const std::string picture =
        std::filesystem::absolute("plans/o'hara b.png").lexically_normal().string();
    QString chooserTitle;
    withDialog([&] { m_page->OnPlanManage(); },
               [&](QWidget* dlg) {
                   EXPECT_EQ(dlg->windowTitle(), "平面图管理");
                   auto* list = child<QTableWidget>(dlg, "listPlans");
                   EXPECT_EQ(list->rowCount(), 0);
                   EXPECT_FALSE(child<QPushButton>(dlg, "btnConfirmEdit")->isEnabled());
                   EXPECT_FALSE(child<QPushButton>(dlg, "btnCancelEdit")->isEnabled());
                   EXPECT_TRUE(child<QLineEdit>(dlg, "editPath")->isReadOnly());

                   // Nothing typed yet.
                   click(dlg, "btnNew");
                   EXPECT_EQ(lastMessage(), kPlanInfoIncompleteText);

                   test::typeInto(child<QLineEdit>(dlg, "editName"), name);
                   auto chose = test::handleNextModal([&](QWidget* w) {
                       auto* chooser = qobject_cast<QFileDialog*>(w);
                       ASSERT_NE(chooser, nullptr);
                       chooserTitle = chooser->windowTitle();
                       EXPECT_EQ(chooser->nameFilters(),
                                 QStringList{"平面图(*.bmp *.png *.jpg *.jpeg)"});
                       // Typed into its name edit, as an operator does: selectFile leaves
                       // the edit alone while it has the focus.
                       auto* typed = chooser->findChild<QLineEdit*>("fileNameEdit");
                       ASSERT_NE(typed, nullptr);
                       typed->setText(QString::fromStdString(picture));
                       static_cast<QDialog*>(chooser)->accept();
                   });
                   click(dlg, "btnBrowse");
                   ASSERT_TRUE(*chose);
                   EXPECT_EQ(child<QLineEdit>(dlg, "editPath")->text().toStdString(), picture);
                   click(dlg, "btnNew");
                   ASSERT_EQ(list->rowCount(), 1);
                   EXPECT_EQ(listTexts(list)[0],
                             (QStringList{"1", name, QString::fromStdString(picture)}));
                   EXPECT_TRUE(child<QLineEdit>(dlg, "editName")->text().isEmpty());
                   click(dlg, "btnOk");
               });
    EXPECT_EQ(chooserTitle, "请选择平面图");
    EXPECT_EQ(test::planTable(), (std::vector<std::string>{"1|" + name.toStdString() + "|" + picture}));
    EXPECT_EQ(view()->PlanName(0), name.toStdString());
    // "确定" shows plan 1, whose picture is the chosen one.
    EXPECT_EQ(view()->CurrentPlan(), 1);
    EXPECT_TRUE(near(pageColourAt(pageImage(), 400, 300), kPngFill, 6));
    const auto audit = test::auditRows();
    ASSERT_FALSE(audit.empty());
    EXPECT_EQ(audit.back().entry.action, audit::kPlanChange);
    EXPECT_EQ(audit.back().entry.newValue, "1," + name.toStdString() + "," + picture);
}

TEST_F(PlanPageTest, RenamingAPlanStoresItAndTheListFollows) {
    threePlans();
    openPage();
    withDialog([&] { m_page->OnPlanManage(); },
               [&](QWidget* dlg) {
                   auto* list = child<QTableWidget>(dlg, "listPlans");
                   click(dlg, "btnEdit");
                   EXPECT_EQ(lastMessage(), kNoPlanSelectedText);
                   clickRow(list, 2);
                   click(dlg, "btnEdit");
                   EXPECT_EQ(child<QLineEdit>(dlg, "editName")->text(), "三楼");
                   EXPECT_FALSE(list->isEnabled());
                   EXPECT_FALSE(child<QPushButton>(dlg, "btnNew")->isEnabled());
                   EXPECT_FALSE(child<QPushButton>(dlg, "btnDelete")->isEnabled());
                   EXPECT_TRUE(child<QPushButton>(dlg, "btnConfirmEdit")->isEnabled());
                   test::typeInto(child<QLineEdit>(dlg, "editName"), QStringLiteral("三楼'西"));
                   click(dlg, "btnConfirmEdit");
                   EXPECT_EQ(listTexts(list)[2], (QStringList{"3", "三楼'西", "plans/c.jpg"}));
                   EXPECT_TRUE(list->isEnabled());
                   EXPECT_FALSE(child<QPushButton>(dlg, "btnConfirmEdit")->isEnabled());
                   EXPECT_EQ(static_cast<CVorn_TH_PlaneManageDlg*>(dlg)->selectedRow(), -1);
               });
    EXPECT_EQ(test::planTable()[2], "3|三楼'西|plans/c.jpg");
    EXPECT_EQ(view()->PlanName(2), "三楼'西");
}

TEST_F(PlanPageTest, DeletingPlanTwoOfThreeRenumbersThePlansAndTheirPoints) {
    threePlans();
    openPage();
    withDialog([&] { m_page->OnPlanManage(); },
               [&](QWidget* dlg) {
                   auto* list = child<QTableWidget>(dlg, "listPlans");
                   ASSERT_EQ(list->rowCount(), 3);
                   click(dlg, "btnDelete");
                   EXPECT_EQ(lastMessage(), kNoPlanSelectedText);
                   clickRow(list, 1);
                   EXPECT_EQ(static_cast<CVorn_TH_PlaneManageDlg*>(dlg)->selectedRow(), 1);
                   m_ops.answerNext(false);
                   click(dlg, "btnDelete");
                   EXPECT_EQ(list->rowCount(), 3);
                   m_ops.answerNext(true);
                   click(dlg, "btnDelete");
                   EXPECT_EQ(listTexts(list),
                             (std::vector<QStringList>{{"1", "一楼", "plans/a.bmp"},
                                                       {"2", "三楼", "plans/c.jpg"}}));
                   click(dlg, "btnOk");
               });
    const auto questions = m_ops.questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].text, "确认删除?");
    EXPECT_EQ(questions[1].caption, "注意");
    EXPECT_EQ(test::planTable(),
              (std::vector<std::string>{"1|一楼|plans/a.bmp", "2|三楼|plans/c.jpg"}));
    EXPECT_EQ(test::placementOf(3), "0,-1,-1");
    EXPECT_EQ(test::placementOf(4), "2,140,150");
    EXPECT_EQ(point(4).PlaneGraphNo, 2);
    EXPECT_EQ(view()->PlanCount(), 2);
    EXPECT_EQ(view()->CurrentPlan(), 1);

    // Plan 2 is the former plan 3, with its point.
    m_page->OnNextPlan();
    EXPECT_EQ(view()->CurrentPlan(), 2);
    ASSERT_EQ(view()->planSlots().ShownPoints().size(), 1u);
    EXPECT_EQ(view()->planSlots().ShownPoints()[0], &point(4));
    const QImage img = pageImage();
    EXPECT_TRUE(near(pageColourAt(img, 140, 150), kYellow, 0));
    EXPECT_TRUE(near(pageColourAt(img, 600, 400), kJpgFill, 6));
}

TEST_F(PlanPageTest, ADeleteTheDatabaseRefusesChangesNothing) {
    threePlans();
    openPage();
    ASSERT_TRUE(test::execOn("./THDataBase.mdb",
                             "CREATE TRIGGER refuse BEFORE UPDATE OF PlaneGraphNo ON Monitor_ID "
                             "WHEN OLD.PlaneGraphNo = 3 BEGIN SELECT RAISE(ABORT, 'no'); END"));
    withDialog([&] { m_page->OnPlanManage(); },
               [&](QWidget* dlg) {
                   auto* list = child<QTableWidget>(dlg, "listPlans");
                   clickRow(list, 1);
                   m_ops.answerNext(true);
                   click(dlg, "btnDelete");
                   EXPECT_EQ(lastMessage(), kDeletePlanFailedText);
                   EXPECT_EQ(list->rowCount(), 3);
                   m_ops.answerNext(true);
               });
    EXPECT_EQ(test::planTable().size(), 3u);
    EXPECT_EQ(test::placementOf(3), "2,120,130");
    EXPECT_EQ(view()->PlanCount(), 3);
    EXPECT_EQ(view()->PlanName(1), "二楼");
    EXPECT_EQ(view()->planSlots().Plan(1).PointCount(), 1);
}

TEST_F(PlanPageTest, ClosingPlanManagementShowsAPlanThatExists) {
    struct Case {
        int shownBefore;
        const char* button;
        int shownAfter;
    };
    const Case cases[] = {
        {0, "btnCancel", 0},  // none shown while plans exist: stays so
        {0, "btnOk", 1},
        {3, "btnCancel", 3},
        {2, "btnOk", 2},
    };
    threePlans();
    openPage();
    for (const Case& c : cases) {
        view()->ShowPlan(c.shownBefore);
        withDialog([&] { m_page->OnPlanManage(); },
                   [&](QWidget* dlg) { click(dlg, c.button); });
        EXPECT_EQ(view()->CurrentPlan(), c.shownAfter) << c.shownBefore << " " << c.button;
    }
    // Clearing the plans leaves none to show; the placements stay stored.
    withDialog([&] { m_page->OnPlanManage(); },
               [&](QWidget* dlg) {
                   m_ops.answerNext(true);
                   click(dlg, "btnClear");
                   EXPECT_EQ(child<QTableWidget>(dlg, "listPlans")->rowCount(), 0);
                   click(dlg, "btnOk");
               });
    ASSERT_FALSE(m_ops.questions().empty());
    EXPECT_EQ(m_ops.questions().back().text, "确认清空?");
    EXPECT_TRUE(test::planTable().empty());
    EXPECT_EQ(test::placementOf(4), "3,140,150");
    EXPECT_EQ(view()->CurrentPlan(), 0);
}

TEST_F(PlanPageTest, PointManagementMovesAndRemovesPointsAndRefusesBadNumbers) {
    threePlans();
    openPage();
    withDialog([&] { m_page->OnPointManage(); },
               [&](QWidget* dlg) {
                   EXPECT_EQ(dlg->windowTitle(), "平面图监测点管理");
                   auto* list = child<QTableWidget>(dlg, "listPoints");
                   EXPECT_EQ(listTexts(list),
                             (std::vector<QStringList>{{"1", "监测点2", "1", "100", "110"},
                                                       {"2", "监测点3", "2", "120", "130"},
                                                       {"3", "监测点4", "3", "140", "150"}}));
                   click(dlg, "btnEdit");
                   EXPECT_EQ(lastMessage(), kNoPointSelectedText);

                   clickRow(list, 0);
                   click(dlg, "btnEdit");
                   EXPECT_EQ(child<QLineEdit>(dlg, "editName")->text(), "监测点2");
                   EXPECT_TRUE(child<QLineEdit>(dlg, "editName")->isReadOnly());
                   EXPECT_FALSE(list->isEnabled());
                   // Typed text that is no plan number never reaches the database.
                   test::typeInto(child<QLineEdit>(dlg, "editPlan"), "2 OR 1=1");
                   click(dlg, "btnConfirmEdit");
                   EXPECT_EQ(lastMessage(), "所在平面图必须是0到3之间的整数！");
                   EXPECT_EQ(test::placementOf(2), "1,100,110");
                   EXPECT_TRUE(child<QPushButton>(dlg, "btnConfirmEdit")->isEnabled());
                   test::typeInto(child<QLineEdit>(dlg, "editPlan"), "2");
                   test::typeInto(child<QLineEdit>(dlg, "editX"), "-5");
                   click(dlg, "btnConfirmEdit");
                   EXPECT_EQ(lastMessage(), "水平位置必须是不小于-1的整数！");
                   test::typeInto(child<QLineEdit>(dlg, "editX"), "300");
                   test::typeInto(child<QLineEdit>(dlg, "editY"), "200");
                   click(dlg, "btnConfirmEdit");
                   EXPECT_EQ(test::placementOf(2), "2,300,200");
                   EXPECT_EQ(listTexts(list)[0], (QStringList{"1", "监测点2", "2", "300", "200"}));
                   EXPECT_TRUE(list->isEnabled());
                   EXPECT_FALSE(child<QPushButton>(dlg, "btnConfirmEdit")->isEnabled());
                   EXPECT_TRUE(child<QLineEdit>(dlg, "editPlan")->text().isEmpty());

                   clickRow(list, 2);
                   m_ops.answerNext(true);
                   click(dlg, "btnDelete");
                   EXPECT_EQ(list->rowCount(), 2);
                   EXPECT_EQ(test::placementOf(4), "0,-1,-1");

                   m_ops.answerNext(true);
                   click(dlg, "btnClear");
                   EXPECT_EQ(list->rowCount(), 0);
                   click(dlg, "btnOk");
               });
    const auto questions = m_ops.questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text, "确认删除?");
    EXPECT_EQ(questions[1].text, "确认要清空吗?");
    EXPECT_TRUE(test::placedPoints().empty());
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(view()->planSlots().Plan(slot).PointCount(), 0);
}

TEST_F(PlanPageTest, DatabaseFailuresAreNamedAndThePageStillWorks) {
    struct Case {
        const char* what;
        bool database;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"no database", false, {"初始化节点指针连接数据库错误!", "初始化平面图信息时连接数据库失败！"}},
        {"no PlaneGraph table", true, {"初始化平面图信息时查询错误"}},
    };
    for (const Case& c : cases) {
        if (c.database) {
            makeDatabase();
            ASSERT_TRUE(test::execOn("./THDataBase.mdb", "DROP TABLE PlaneGraph"));
        }
        openPage();
        std::vector<std::string> texts;
        for (const auto& m : newMessages()) texts.push_back(m.text);
        // The point table's own load names a missing database first.
        texts.erase(std::remove(texts.begin(), texts.end(), "加载ID数据时连接数据库失败！"), texts.end());
        EXPECT_EQ(texts, c.messages) << c.what;
        EXPECT_EQ(view()->CurrentPlan(), 0) << c.what;
        m_page->OnNextPlan();
        EXPECT_EQ(lastMessage(), "已是最后一张平面图!") << c.what;
        closePage();
    }
}
