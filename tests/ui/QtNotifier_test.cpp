// How core threads reach the windows: everything on the window thread, waits that end
// when the window thread has answered or the program closes down, and message boxes.
#include "app/QtNotifier.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <thread>

#include "UiFixture.h"
#include "UiTestSupport.h"
#include "app/CVorn_TH_State_Dlg.h"
#include "support/RecordingNotifier.h"
#include "support/WaitUntil.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

// The message boxes of one objectName on screen now.
std::vector<QMessageBox*> visibleBoxes(const char* objectName) {
    std::vector<QMessageBox*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->objectName() == QLatin1String(objectName))
            out.push_back(box);
    return out;
}

// Runs every call the notifier has queued for the window thread so far, and only those:
// afterwards nothing queued before can still appear.
void runQueuedCalls(QtNotifier& n) {
    QCoreApplication::sendPostedEvents(&n, QEvent::MetaCall);
}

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

// The link posts and goes on; the operator sees one box at a time, oldest first.
TEST(QtNotifier, PostedMessagesShowOneAtATimeInTheOrderPosted) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("温湿度自动监测系统"));
    QtNotifier n;
    n.setDialogParent(&window);
    struct Want {
        const char* text;
        const char* caption;
        const char* title;
    };
    const Want posted[] = {{"第一条：通信端口连接中断", "提示", "提示"},
                           {"第二条\r\n两行", "", "温湿度自动监测系统"},
                           {"第三条", "注意！", "注意！"}};

    // The window thread runs no events meanwhile: the worker must still get through.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (const Want& w : posted) n.postMessage(w.text, w.caption);
        done = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return done.load(); }, 5s));
    worker.join();
    EXPECT_TRUE(visibleBoxes("messageBox").empty());

    QPointer<QMessageBox> previous;
    for (const Want& w : posted) {
        ASSERT_TRUE(test::pumpUntil([&] {
            auto boxes = visibleBoxes("messageBox");
            return !boxes.empty() && boxes.front() != previous;
        })) << w.text;
        const auto boxes = visibleBoxes("messageBox");
        ASSERT_EQ(boxes.size(), 1u) << "boxes stacked while showing " << w.text;
        QMessageBox* box = boxes.front();
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        EXPECT_EQ(box->text(), QString::fromUtf8(w.text).replace("\r\n", "\n"));
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(w.title));
        previous = box;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }
    // The last one closed and nothing was left behind it.
    runQueuedCalls(n);
    EXPECT_TRUE(visibleBoxes("messageBox").empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A box somebody waits for (here a question on the window thread) is not covered by a
// posted message; the posted one follows when it is answered.
TEST(QtNotifier, APostedMessageWaitsForTheOpenQuestion) {
    QtNotifier n;
    bool postedWhileAsked = false;
    auto seen = test::handleNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        std::thread([&] { n.postMessage("稍后显示"); }).join();
        runQueuedCalls(n);
        postedWhileAsked = visibleBoxes("messageBox").empty();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(n.askYesNo("确定要退出吗？", "提示"));
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(postedWhileAsked);
    ASSERT_TRUE(test::pumpUntil([&] { return visibleBoxes("messageBox").size() == 1; }));
    QMessageBox* box = visibleBoxes("messageBox").front();
    EXPECT_EQ(box->text().toStdString(), "稍后显示");
    box->button(QMessageBox::Ok)->click();
}

TEST(QtNotifier, ClosingDownDropsPostedMessagesNotYetShown) {
    QtNotifier n;
    for (const char* text : {"一", "二", "三"}) n.postMessage(text);
    ASSERT_TRUE(test::pumpUntil([&] { return visibleBoxes("messageBox").size() == 1; }));
    EXPECT_EQ(visibleBoxes("messageBox").front()->text().toStdString(), "一");
    n.closeDown();
    EXPECT_TRUE(visibleBoxes("messageBox").empty());
    std::thread([&] { n.postMessage("四"); }).join();
    runQueuedCalls(n);
    EXPECT_TRUE(visibleBoxes("messageBox").empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// How each lasting condition reaches the operator without a sink, raised and cleared
// from a worker thread as the link does.
TEST(QtNotifier, LastingConditionsShowAsTheirKindAsks) {
    struct Case {
        Condition condition;
        bool lastingBox;   // "conditionBox" while it lasts
        bool postOnRaise;  // a posted message box with the raise text
        bool postOnClear;  // a posted message box with the clear text
        bool noteOnClear;  // the clear text stays in the status bar for a while
    };
    const Case cases[] = {
        {Condition::PortLost, true, false, true, false},
        {Condition::StorageFailing, false, true, false, true},
        {Condition::BackupUnwritable, false, false, false, true},
        {Condition::SmsModemDown, false, true, false, true},
    };
    const std::string raised = "出了问题";
    const std::string cleared = "已恢复";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.condition));
        QtNotifier n;
        n.setNoteDuration(1s);
        QStringList statusSeen;
        QObject::connect(&n, &QtNotifier::conditionTextChanged,
                         [&](const QString& t) { statusSeen << t; });
        auto fromWorker = [&](auto fn) {
            std::thread(fn).join();
            runQueuedCalls(n);  // the raise or clear itself
            runQueuedCalls(n);  // and the posted message it queued, if any
        };
        auto takePostedBox = [&]() -> std::string {
            auto boxes = visibleBoxes("messageBox");
            if (boxes.size() != 1)
                return "<" + std::to_string(boxes.size()) + " boxes>";
            const std::string text = boxes.front()->text().toStdString();
            QTest::mouseClick(boxes.front()->button(QMessageBox::Ok), Qt::LeftButton);
            return text;
        };

        fromWorker([&] { n.raiseCondition(c.condition, raised); });
        EXPECT_EQ(n.conditionText().toStdString(), raised);
        const auto lasting = visibleBoxes("conditionBox");
        ASSERT_EQ(lasting.size(), c.lastingBox ? 1u : 0u);
        if (c.lastingBox) {
            EXPECT_EQ(lasting.front()->text().toStdString(), raised);
            EXPECT_NE(QApplication::activeModalWidget(), lasting.front());  // not modal
        }
        if (c.postOnRaise) {
            EXPECT_EQ(takePostedBox(), raised);
        }
        EXPECT_TRUE(visibleBoxes("messageBox").empty());

        // The link retries and raises again: nothing new anywhere.
        fromWorker([&] { n.raiseCondition(c.condition, "又一次"); });
        EXPECT_TRUE(visibleBoxes("messageBox").empty());
        EXPECT_EQ(visibleBoxes("conditionBox").size(), c.lastingBox ? 1u : 0u);
        EXPECT_EQ(n.conditionText().toStdString(), raised);

        fromWorker([&] { n.clearCondition(c.condition, cleared); });
        EXPECT_TRUE(visibleBoxes("conditionBox").empty());
        if (c.postOnClear) {
            EXPECT_EQ(takePostedBox(), cleared);
        }
        EXPECT_TRUE(visibleBoxes("messageBox").empty());
        EXPECT_EQ(n.conditionText().toStdString(), c.noteOnClear ? cleared : "");
        // The note goes by itself.
        EXPECT_TRUE(test::pumpUntil([&] { return n.conditionText().isEmpty(); }, 5s));
        const QStringList want =
            c.noteOnClear ? QStringList{QString::fromStdString(raised),
                                        QString::fromStdString(cleared), QString()}
                          : QStringList{QString::fromStdString(raised), QString()};
        EXPECT_EQ(statusSeen, want);
    }
}

TEST(QtNotifier, ALostPortsBoxClosedByTheOperatorStaysClosedUntilTheNextLoss) {
    QtNotifier n;
    n.raiseCondition(Condition::PortLost, "通信端口连接中断，正在等待重新连接！");
    ASSERT_EQ(visibleBoxes("conditionBox").size(), 1u);
    QTest::mouseClick(visibleBoxes("conditionBox").front()->button(QMessageBox::Ok),
                      Qt::LeftButton);
    n.raiseCondition(Condition::PortLost, "通信端口连接中断，正在等待重新连接！");
    EXPECT_TRUE(visibleBoxes("conditionBox").empty());
    // Still lost: the status bar keeps saying so.
    EXPECT_EQ(n.conditionText().toStdString(), "通信端口连接中断，正在等待重新连接！");

    n.clearCondition(Condition::PortLost, "通信端口已恢复连接");
    ASSERT_TRUE(test::pumpUntil([&] { return visibleBoxes("messageBox").size() == 1; }));
    EXPECT_EQ(visibleBoxes("messageBox").front()->text().toStdString(), "通信端口已恢复连接");
    visibleBoxes("messageBox").front()->button(QMessageBox::Ok)->click();

    // Lost again: a new lasting box.
    n.raiseCondition(Condition::PortLost, "通信端口连接中断，正在等待重新连接！");
    EXPECT_EQ(visibleBoxes("conditionBox").size(), 1u);
    n.closeDown();
    EXPECT_TRUE(visibleBoxes("conditionBox").empty());
}

// Tests answer through the sink: it hears every raise and clear, repeated ones included,
// and the boxes' texts as messages.
TEST(QtNotifier, EveryRaiseAndClearReachesTheSink) {
    test::RecordingNotifier ops;
    QtNotifier n(&ops);
    std::thread([&] {
        n.raiseCondition(Condition::StorageFailing, "保存失败");
        n.raiseCondition(Condition::StorageFailing, "保存失败");
        n.raiseCondition(Condition::PortLost, "端口中断");
        n.clearCondition(Condition::PortLost, "通信端口已恢复连接");
        n.clearCondition(Condition::BackupUnwritable, "备份已恢复");  // never raised
        n.clearCondition(Condition::StorageFailing, "");
    }).join();
    ASSERT_TRUE(test::pumpUntil([&] { return ops.conditionEvents().size() == 6; }));
    EXPECT_EQ(ops.conditionEvents(),
              (std::vector<std::string>{"raise: 保存失败", "raise: 保存失败", "raise: 端口中断",
                                        "clear: 通信端口已恢复连接", "clear: 备份已恢复",
                                        "clear: "}));
    ASSERT_TRUE(test::pumpUntil([&] { return ops.messages().size() == 2; }));
    EXPECT_EQ(ops.messages()[0].text, "保存失败");
    EXPECT_EQ(ops.messages()[1].text, "通信端口已恢复连接");
    EXPECT_TRUE(visibleBoxes("conditionBox").empty());
    EXPECT_TRUE(visibleBoxes("messageBox").empty());
    EXPECT_EQ(n.conditionText(), QString());
}

class StatusBarConditions : public test::UiFixture {};

TEST_F(StatusBarConditions, TheStatusBarShowsActiveConditionsNewestFirst) {
    auto w = open();
    auto* label = w->statusBar()->findChild<QLabel*>(QStringLiteral("conditionLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QString());
    // Left of the support line, inside the bar.
    EXPECT_LE(label->geometry().right(), w->statusBar()->width() / 2 - 150);
    EXPECT_TRUE(w->statusBar()->rect().contains(label->geometry()));

    QtNotifier& n = w->notifier();
    n.setNoteDuration(10min);  // the note's expiry is tested elsewhere
    const std::string sep = ConditionBoard::kSeparator;
    std::thread([&] {
        n.raiseCondition(Condition::BackupUnwritable, "备份数据库无法写入");
        n.raiseCondition(Condition::PortLost, "通信端口连接中断");
        n.raiseCondition(Condition::StorageFailing, "数据保存失败");
    }).join();
    ASSERT_TRUE(test::pumpUntil([&] { return m_ops.conditionEvents().size() == 3; }));
    EXPECT_EQ(label->text().toStdString(),
              "数据保存失败" + sep + "通信端口连接中断" + sep + "备份数据库无法写入");
    EXPECT_EQ(w->statusBar()->conditionText(), label->text());

    n.clearCondition(Condition::PortLost, "通信端口已恢复连接");
    EXPECT_EQ(label->text().toStdString(), "数据保存失败" + sep + "备份数据库无法写入");
    n.clearCondition(Condition::StorageFailing, "数据保存已恢复");
    EXPECT_EQ(label->text().toStdString(), "数据保存已恢复" + sep + "备份数据库无法写入");
    EXPECT_TRUE(test::pumpUntil([&] { return messageCount("通信端口已恢复连接") == 1; }));
    runQueuedCalls(n);
    EXPECT_EQ(messageCount("数据保存失败"), 1);
    EXPECT_EQ(messageCount("数据保存已恢复"), 0);
}

}  // namespace
