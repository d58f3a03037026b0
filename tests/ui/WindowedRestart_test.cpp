// The windowed program's way to end its run for a restart: every event loop returns,
// a modal dialog's included, once the restart is noted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <filesystem>

#include "app/RestartProgram.h"
#include "app/WindowedApp.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

class WindowedRestart : public ::testing::Test {
protected:
    void SetUp() override {
        ClearPendingRestart();
        SetRunEnder(QuitEventLoopSoon);
    }
    void TearDown() override {
        SetRunEnder(nullptr);
        ClearPendingRestart();
    }

    // Runs the application's loop; false when it had to be ended by the guard.
    bool loopEndsByItself() {
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(3000);
        const int status = QCoreApplication::exec();
        return !timedOut && status == 0;
    }

    test::TempDir dir{true};
    test::RecordingNotifier ops;
};

TEST_F(WindowedRestart, TheNoticeIsShownAndTheLoopEnds) {
    QTimer::singleShot(0, [&] { RestartProgram(ops); });
    EXPECT_TRUE(loopEndsByItself());
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, "通信端口改变，程序将自动重启！");
    EXPECT_EQ(ops.messages()[0].caption, "注意！");
    const auto plan = PendingRestart();
    ASSERT_TRUE(plan);
    EXPECT_EQ(std::filesystem::path(plan->workingDir), std::filesystem::canonical(dir.path()));
}

// Device management asks from inside its own modal loop; both loops end, even when the
// dialog does not close itself.
TEST_F(WindowedRestart, AModalDialogThatAsksEndsWithTheProgram) {
    bool dialogReturned = false;
    QTimer::singleShot(0, [&] {
        QDialog dlg;
        QTimer::singleShot(0, &dlg, [&] { RestartProgram(ops); });
        dlg.exec();
        dialogReturned = true;
    });
    EXPECT_TRUE(loopEndsByItself());
    EXPECT_TRUE(dialogReturned);
    EXPECT_TRUE(PendingRestart());
}

}  // namespace
