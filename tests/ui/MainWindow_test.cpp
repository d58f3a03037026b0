// The main window as the operator meets it: start-up, areas, page switching, the
// protected buttons, the title bar and the exit question.
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>

#include "SimServer.h"
#include "UiFixture.h"
#include "app/CVorn_TH_Btn_Dlg.h"
#include "app/CVorn_TH_Main_Dlg.h"
#include "app/CVorn_TH_State_Dlg.h"
#include "app/CVorn_TH_Title_Dlg.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "settings/CVorn_TH_UserManger_Dlg.h"
#include "views/CVorn_TH_Main_RealData_ChildDlg.h"
#include "widgets/CIconButton.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

constexpr const char* kNoPermission = "登录相关权限用户才能进行该操作！";

class MainWindowTest : public test::UiFixture {};

TEST_F(MainWindowTest, StartsWithoutDatabaseOrPicturesAndReportsEachOnce) {
    auto w = open();
    // In start-up order: the two bars, the database files, the point table, the floor
    // plans' placements; the port's message is posted by the link and shown once the
    // window thread is free.
    const std::vector<std::string> want = {"加载按钮区域位图失败!", "加载状态栏区域位图失败!",
                                           "缺少数据库文件！", "加载ID数据时连接数据库失败！",
                                           "初始化节点指针连接数据库错误!",
                                           "打开通信COM失败!\n/nonexistent/tty"};
    EXPECT_EQ(messageTexts(), want);
    EXPECT_EQ(w->windowTitle().toStdString(), "温湿度自动监测系统");
    // The page works on with the default names.
    auto* page = w->pageContainer()->realDataPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(w->app().points()[0].Name, "监测点1");
    EXPECT_EQ(w->app().points()[254].Name, "监测点255");
}

TEST_F(MainWindowTest, StartsWithDatabaseAndPicturesAndLoadsThePoints) {
    makeDatabase();
    makePictures();
    setKey("基本参数", "监测名称", "一号库房监测");
    {
        DbSession s;
        ASSERT_TRUE(s.ok());
        s.db().Execute(sql::kUpdatePointName, {std::string("冷库"), int64_t{1}});
    }
    CloseIdleDbHandles();
    auto w = open();
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"打开通信COM失败!\n/nonexistent/tty"});
    EXPECT_EQ(w->windowTitle().toStdString(), "一号库房监测");
    EXPECT_EQ(w->app().points()[0].Name, "冷库");
    EXPECT_EQ(w->app().points()[1].Name, "监测点2");
    // Every record repaints one of the twenty tiles.
    EXPECT_EQ(w->app().points()[0].TileWnd, 0);
    EXPECT_EQ(w->app().points()[20].TileWnd, 0);
    EXPECT_EQ(w->app().points()[254].TileWnd, 14);
}

TEST_F(MainWindowTest, AreasCoverTheWorkAreaAtTheirRectangles) {
    auto w = open();
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    const int W = w->width();
    const int H = w->height();
    EXPECT_EQ(w->titleBar()->geometry(), QRect(0, 0, W, 130));
    EXPECT_EQ(w->buttonBar()->geometry(), QRect(0, 130, 200, H - 150));
    EXPECT_EQ(w->pageContainer()->geometry(), QRect(200, 130, W - 200, H - 150));
    EXPECT_EQ(w->statusBar()->geometry(), QRect(0, H - 20, W, 20));
    // Every page takes the container's whole client area.
    for (int id = 132; id <= 137; ++id) {
        QWidget* page = w->pageContainer()->page(id);
        ASSERT_NE(page, nullptr) << id;
        EXPECT_EQ(page->geometry(), w->pageContainer()->rect()) << id;
    }
    EXPECT_EQ(w->pageContainer()->page(133)->objectName(), "CVorn_TH_Main_RealCurve_ChildDlg");
    EXPECT_EQ(w->pageContainer()->page(137)->objectName(), "CVorn_TH_Main_Plan_ChildDlg");
}

TEST_F(MainWindowTest, ButtonsStandInTheirOrderAndAlarmRecordsStaysHidden) {
    auto w = open();
    const int top = 20 + static_cast<int>(0.085 * w->buttonBar()->height());
    const int order[] = {1000, 1001, 1002, 1003, 1005, 1006, 1007, 1009, 1008};
    for (int i = 0; i < 9; ++i) {
        auto* b = w->buttonBar()->findChild<CIconButton*>(QStringLiteral("btn%1").arg(order[i]));
        ASSERT_NE(b, nullptr) << order[i];
        EXPECT_EQ(b->geometry(), QRect(39, top + 40 * i, 130, 35)) << order[i];
        EXPECT_TRUE(b->isVisible()) << order[i];
    }
    auto* alarmRecords = w->buttonBar()->findChild<CIconButton*>(QStringLiteral("btn1004"));
    ASSERT_NE(alarmRecords, nullptr);
    EXPECT_FALSE(alarmRecords->isVisible());
}

TEST_F(MainWindowTest, PageButtonsSwitchPagesAndKeepTheCurrentOneLit) {
    auto w = open();
    CVorn_TH_Main_Dlg* pages = w->pageContainer();
    CVorn_TH_Btn_Dlg* bar = w->buttonBar();
    auto visiblePages = [&] {
        std::vector<int> out;
        for (int id = 132; id <= 137; ++id)
            if (pages->page(id)->isVisible())
                out.push_back(id);
        return out;
    };
    EXPECT_EQ(visiblePages(), std::vector<int>{132});
    EXPECT_FALSE(bar->button(1000)->hasNormalIcon());  // lit all the time
    EXPECT_TRUE(bar->button(1003)->hasNormalIcon());

    const std::pair<int, int> presses[] = {
        {1003, 135}, {1001, 133}, {1002, 134}, {1005, 137}, {1000, 132}};
    for (auto [button, page] : presses) {
        QTest::mouseClick(bar->button(button), Qt::LeftButton);
        EXPECT_EQ(visiblePages(), std::vector<int>{page}) << button;
        EXPECT_EQ(pages->currentPage(), page);
        for (int other : {1000, 1001, 1002, 1003, 1005})
            EXPECT_EQ(bar->button(other)->hasNormalIcon(), other != button)
                << button << " / " << other;
    }
    // Numbers outside 132…137 change nothing; the hidden page can still be shown by number.
    w->ShowPage(131);
    w->ShowPage(138);
    EXPECT_EQ(visiblePages(), std::vector<int>{132});
    w->ShowPage(136);
    EXPECT_EQ(visiblePages(), std::vector<int>{136});
    EXPECT_TRUE(m_ops.questions().empty());
}

TEST_F(MainWindowTest, ProtectedButtonsRefuseOrdinaryUsersAndOpenForAdministrators) {
    auto w = open();
    const std::size_t before = m_ops.messages().size();
    for (int id : {1006, 1007}) {
        auto seen = test::handleNextModal(nullptr, 300ms);
        QTest::mouseClick(w->buttonBar()->button(id), Qt::LeftButton);
        test::pumpFor(350ms);
        EXPECT_FALSE(*seen) << id << " opened a dialog for an ordinary user";
    }
    auto msgs = m_ops.messages();
    ASSERT_EQ(msgs.size(), before + 2);
    for (std::size_t i = before; i < msgs.size(); ++i) {
        EXPECT_EQ(msgs[i].text, kNoPermission);
        EXPECT_EQ(msgs[i].caption, "没有权限！");
    }

    for (int level : {1, 2}) {
        w->app().UserLevel() = level;
        for (auto [id, title] : {std::pair{1006, "设备管理"}, std::pair{1007, "报警设置"}}) {
            QString shown;
            auto seen = test::handleNextModal([&](QWidget* d) { shown = d->windowTitle(); });
            QTest::mouseClick(w->buttonBar()->button(id), Qt::LeftButton);
            EXPECT_TRUE(*seen) << id << " at level " << level;
            EXPECT_EQ(shown.toStdString(), title);
        }
    }
    EXPECT_EQ(m_ops.messages().size(), before + 2);
}

TEST_F(MainWindowTest, LoggingInAsAdministratorLiftsTheRefusal) {
    makeDatabase();
    auto w = open();
    const auto logIn = [&](const char* account, const char* password) {
        // By value: the dialog opens after logIn has returned.
        return test::handleNextModal([account, password](QWidget* d) {
            auto* dlg = qobject_cast<CVorn_TH_UserManger_Dlg*>(d);
            ASSERT_NE(dlg, nullptr);
            test::typeInto(dlg->findChild<QComboBox*>("comboUser")->lineEdit(),
                           QString::fromUtf8(account));
            test::typeInto(dlg->findChild<QLineEdit*>("editPassword"), password);
            QTest::mouseClick(dlg->findChild<QPushButton*>("btnSwitch"), Qt::LeftButton);
        });
    };
    auto seen = test::handleNextModal(nullptr, 300ms);
    QTest::mouseClick(w->buttonBar()->button(1006), Qt::LeftButton);
    test::pumpFor(350ms);
    EXPECT_FALSE(*seen);
    EXPECT_EQ(messageCount(kNoPermission), 1);

    // A wrong password changes nothing.
    seen = logIn("管理员", "wrong");
    QTest::mouseClick(w->buttonBar()->button(1008), Qt::LeftButton);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(w->app().UserLevel(), 0);
    EXPECT_EQ(messageCount("密码错误，请重新输入！"), 1);

    seen = logIn("管理员", "u1-pass");
    QTest::mouseClick(w->buttonBar()->button(1008), Qt::LeftButton);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(w->app().UserLevel(), 1);
    EXPECT_EQ(w->titleBar()->userText().toStdString(), "用户类型： 管理员");

    QString shown;
    seen = test::handleNextModal([&](QWidget* d) { shown = d->windowTitle(); });
    QTest::mouseClick(w->buttonBar()->button(1006), Qt::LeftButton);
    EXPECT_TRUE(*seen);
    EXPECT_EQ(shown.toStdString(), "设备管理");
    EXPECT_EQ(messageCount(kNoPermission), 1);
}

// Records the areas a widget was asked to repaint.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

TEST_F(MainWindowTest, EveryoneOpensTheUserAndOneKeyDialogs) {
    auto w = open();
    QString oneKey;
    auto seen = test::handleNextModal([&](QWidget* d) { oneKey = d->windowTitle(); });
    QTest::mouseClick(w->buttonBar()->button(1009), Qt::LeftButton);
    EXPECT_TRUE(*seen);
    EXPECT_EQ(oneKey.toStdString(), "一键功能");

    // A switch in the user dialog repaints the title bar's user text.
    PaintRecorder paints;
    w->titleBar()->installEventFilter(&paints);
    bool userDialog = false;
    seen = test::handleNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<CVorn_TH_UserManger_Dlg*>(d);
        userDialog = dlg != nullptr;
        if (!dlg)
            return;
        paints.painted = QRegion();
        w->app().UserLevel() = 2;
        emit dlg->userSwitched(2);
        test::pumpFor(50ms);
    });
    QTest::mouseClick(w->buttonBar()->button(1008), Qt::LeftButton);
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(userDialog);
    EXPECT_TRUE(paints.painted.contains(w->titleBar()->userBox()));
    EXPECT_EQ(w->titleBar()->userText().toStdString(), "用户类型： 高级管理员");
    EXPECT_EQ(messageCount(kNoPermission), 0);
}

TEST_F(MainWindowTest, TitleBarShowsTheClockAndTheUserLevel) {
    auto w = open();
    CVorn_TH_Title_Dlg* title = w->titleBar();
    const QRegularExpression clock(
        QStringLiteral(R"(^今天是： \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}$)"));
    const QString first = title->clockText();
    EXPECT_TRUE(clock.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(test::pumpUntil([&] { return title->clockText() != first; }, 2500ms));

    const int W = title->width();
    EXPECT_EQ(title->clockBox(), QRect(static_cast<int>(0.186 * W), 109, 180, 123 - 109));
    EXPECT_EQ(title->userBox().left(), title->clockBox().left() + 210);
    EXPECT_EQ(title->minimizeButton()->geometry(), QRect(W - 97, 40, 40, 40));
    EXPECT_EQ(title->exitButton()->geometry(), QRect(W - 55, 40, 40, 40));

    const char* users[] = {"用户类型： 普通用户", "用户类型： 管理员", "用户类型： 高级管理员"};
    for (int level : {0, 1, 2}) {
        w->app().UserLevel() = level;
        title->refreshUser();
        EXPECT_EQ(title->userText().toStdString(), users[level]);
    }
}

TEST_F(MainWindowTest, MinimizeButtonMinimizesTheWindow) {
    auto w = open();
    QTest::mouseClick(w->titleBar()->minimizeButton(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return w->isMinimized(); }, 2s));
}

TEST_F(MainWindowTest, ExitAsksFirstAndYesClosesTheLink) {
    SimServer sim(NodeSim(1));
    ASSERT_TRUE(sim.start());
    setKey("基本参数", "数据通信端口", sim.slavePath());
    auto w = open();
    ASSERT_TRUE(w->app().link().isRunning());
    QSignalSpy confirmed(w.get(), &CVorn_TH_RecorderDlg::exitConfirmed);

    m_ops.answerNext(false);
    QTest::mouseClick(w->titleBar()->exitButton(), Qt::LeftButton);
    ASSERT_EQ(m_ops.questions().size(), 1u);
    EXPECT_EQ(m_ops.questions()[0].text, "确定要退出吗？");
    EXPECT_EQ(m_ops.questions()[0].caption, "提示");
    EXPECT_TRUE(w->app().link().isRunning());
    EXPECT_EQ(confirmed.count(), 0);
    // The link still polls after No.
    const uint64_t replies = sim.repliesWritten();
    EXPECT_TRUE(test::pumpUntil([&] { return sim.repliesWritten() > replies + 2; }));

    m_ops.answerNext(true);
    QTest::mouseClick(w->titleBar()->exitButton(), Qt::LeftButton);
    EXPECT_EQ(m_ops.questions().size(), 2u);
    EXPECT_FALSE(w->app().link().isRunning());
    EXPECT_EQ(confirmed.count(), 1);
}

TEST_F(MainWindowTest, StatusBarShowsVersionAndSupportLine) {
    makePictures();
    auto w = open();
    CVorn_TH_State_Dlg* bar = w->statusBar();
    EXPECT_EQ(CVorn_TH_State_Dlg::text().toStdString(),
              std::string("单机版V4.0.9 技术支持：") + CVorn_TH_State_Dlg::kCompany);
    // White text from x = width/2 − 150 onwards, nothing white before it; still there
    // after another window covered the bar.
    auto whiteColumns = [&] {
        const QImage img = bar->grab().toImage();
        int first = -1, count = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y).lightness() > 120) {
                    if (first < 0)
                        first = x;
                    ++count;
                    break;
                }
        return std::pair{first, count};
    };
    const auto [first, count] = whiteColumns();
    EXPECT_GE(first, bar->width() / 2 - 150);
    EXPECT_LE(first, bar->width() / 2 - 150 + 8);  // the first glyph's side bearing
    EXPECT_GT(count, 150);
    auto seen = test::handleNextModal(nullptr);
    QTest::mouseClick(w->buttonBar()->button(1009), Qt::LeftButton);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(whiteColumns(), std::pair(first, count));
}

}  // namespace
