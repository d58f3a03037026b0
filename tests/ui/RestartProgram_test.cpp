#include "app/RestartProgram.h"

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>

#include "UiTestSupport.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

TEST(RestartProgram, TellsTheOperatorEndsTheLoopAndStartsItselfInTheSameDirectory) {
    test::TempDir dir(true);
    test::RecordingNotifier ops;
    std::string program, workingDir;
    int starts = 0;
    RestartProgram(ops, [&](const std::string& p, const std::string& cwd) {
        // The notice comes first, then the new process is started.
        EXPECT_EQ(ops.messages().size(), 1u);
        program = p;
        workingDir = cwd;
        ++starts;
        return true;
    });
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, "通信端口改变，程序将自动重启！");
    EXPECT_EQ(ops.messages()[0].caption, "注意！");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(program, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(std::filesystem::path(workingDir), std::filesystem::canonical(dir.path()));

    // The quit was posted: the event loop ends by itself.
    bool timedOut = false;
    QTimer::singleShot(3000, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

TEST(RestartProgram, AFailedStartIsNotReportedAndTheLoopStillEnds) {
    test::RecordingNotifier ops;
    RestartProgram(ops, [](const std::string&, const std::string&) { return false; });
    EXPECT_EQ(ops.messages().size(), 1u);
    bool timedOut = false;
    QTimer::singleShot(3000, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

}  // namespace
