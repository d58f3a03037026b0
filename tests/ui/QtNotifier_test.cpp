// How core threads reach the windows: everything on the window thread, waits that end
// when the window thread has answered or the program closes down, and message boxes.
#include "app/QtNotifier.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <thread>

#include "UiTestSupport.h"
#include "support/RecordingNotifier.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

TEST(QtNotifier, WorkerThreadMessageWaitsForTheWindowThread) {
    test::RecordingNotifier ops;
    QtNotifier n(&ops);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        n.showMessage("同步完成", "提示");
        returned = true;
    });
    // Nothing is shown until the window thread runs its events, and the worker waits.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(ops.messages().empty());
    EXPECT_TRUE(test::pumpUntil([&] { return returned.load(); }));
    worker.join();
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, "同步完成");
    EXPECT_EQ(ops.messages()[0].caption, "提示");
}

TEST(QtNotifier, WorkerThreadGetsTheAnswerToItsQuestion) {
    test::RecordingNotifier ops;
    QtNotifier n(&ops);
    for (bool answer : {true, false}) {
        ops.answerNext(answer);
        std::atomic<int> got{-1};
        std::thread worker([&] { got = n.askYesNo("继续吗？", "问题") ? 1 : 0; });
        EXPECT_TRUE(test::pumpUntil([&] { return got.load() >= 0; }));
        worker.join();
        EXPECT_EQ(got.load(), answer ? 1 : 0);
    }
}

TEST(QtNotifier, ClosingDownReleasesWaitingThreadsAndShowsNothingMore) {
    test::RecordingNotifier ops;
    QtNotifier n(&ops);
    ops.answerNext(true);
    std::atomic<int> got{-1};
    std::thread worker([&] { got = n.askYesNo("继续吗？", "问题") ? 1 : 0; });
    std::this_thread::sleep_for(50ms);
    // The window thread is busy joining the link and runs no events: the worker must
    // still come back, with No.
    n.closeDown();
    worker.join();
    EXPECT_EQ(got.load(), 0);
    n.postMessage("迟到的消息");
    test::pumpFor(50ms);
    EXPECT_TRUE(ops.questions().empty());
    EXPECT_TRUE(ops.messages().empty());
    n.showMessage("窗口线程上的消息");  // also from the window thread
    EXPECT_TRUE(ops.messages().empty());
}

TEST(QtNotifier, PointChangesArriveOnTheWindowThreadInOrder) {
    test::RecordingNotifier ops;
    QtNotifier n(&ops);
    std::vector<int> seen;
    std::vector<std::pair<int, int>> bound;
    bool offThread = false;
    QObject::connect(&n, &QtNotifier::pointRepaintRequested, [&](int i) {
        offThread = offThread || QThread::currentThread() != qApp->thread();
        seen.push_back(i);
    });
    QObject::connect(&n, &QtNotifier::tileBindRequested,
                     [&](int t, int i) { bound.emplace_back(t, i); });
    std::thread worker([&] {
        n.tileBound(0, 6);
        for (int i : {6, 6, 7}) n.pointChanged(i);
    });
    worker.join();
    EXPECT_TRUE(seen.empty());  // queued, not called on the worker
    EXPECT_TRUE(test::pumpUntil([&] { return seen.size() == 3; }));
    EXPECT_FALSE(offThread);
    EXPECT_EQ(seen, (std::vector<int>{6, 6, 7}));
    EXPECT_EQ(bound, (std::vector<std::pair<int, int>>{{0, 6}}));
    // The sink hears them after the windows did.
    EXPECT_EQ(ops.changes(6), 2);
    EXPECT_EQ(ops.boundPoint(), 6);
}

TEST(QtNotifier, MessageBoxesUseTheCaptionOrTheWindowTitle) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("温湿度自动监测系统"));
    QtNotifier n;
    n.setDialogParent(&window);
    struct Case {
        const char* caption;
        const char* wantTitle;
    };
    for (const Case c : {Case{"注意！", "注意！"}, Case{"", "温湿度自动监测系统"}}) {
        QString title, text;
        QMessageBox::StandardButtons buttons;
        auto seen = test::handleNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            buttons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        });
        n.showMessage("系统时间错误！\r\n请设置后重启程序！", c.caption);
        EXPECT_TRUE(*seen);
        EXPECT_EQ(title.toStdString(), c.wantTitle);
        EXPECT_EQ(text.toStdString(), "系统时间错误！\n请设置后重启程序！");
        EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST(QtNotifier, QuestionBoxHasYesAndNo) {
    QtNotifier n;
    for (auto [press, want] :
         {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        QMessageBox::StandardButtons buttons;
        QString title;
        auto seen = test::handleNextModal([&, press = press](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            buttons = box->standardButtons();
            title = box->windowTitle();
            box->button(press)->click();
        });
        EXPECT_EQ(n.askYesNo("确定要退出吗？", "提示"), want);
        EXPECT_TRUE(*seen);
        EXPECT_EQ(title.toStdString(), "提示");
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

}  // namespace
