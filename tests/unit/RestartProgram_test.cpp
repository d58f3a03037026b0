// The restart after a change of port: the notice, the request, and the exec that replaces
// the process, observed through its seam.
#include "app/RestartProgram.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

class RestartProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ClearPendingRestart(); }
    void TearDown() override {
        SetRunEnder(nullptr);
        ClearPendingRestart();
    }
};

TEST_F(RestartProgramTest, NoticeComesFirstThenTheRunEndsWithTheRestartNoted) {
    test::TempDir dir(true);
    test::RecordingNotifier ops;
    int ends = 0;
    SetRunEnder([&] {
        // By now the operator has closed the notice and the restart is noted.
        EXPECT_EQ(ops.messages().size(), 1u);
        EXPECT_TRUE(PendingRestart());
        ++ends;
    });
    EXPECT_FALSE(PendingRestart());
    RestartProgram(ops);

    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, "通信端口改变，程序将自动重启！");
    EXPECT_EQ(ops.messages()[0].caption, "注意！");
    EXPECT_EQ(ends, 1);
    const auto plan = PendingRestart();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->program, "/proc/self/exe");
    EXPECT_EQ(plan->args, ::testing::internal::GetArgvs());
    EXPECT_EQ(std::filesystem::path(plan->workingDir), std::filesystem::canonical(dir.path()));

    ClearPendingRestart();
    EXPECT_FALSE(PendingRestart());
}

TEST_F(RestartProgramTest, WorkingDirectoryIsTheOneAtTheRequest) {
    test::TempDir first(true);
    RequestRestart();
    test::TempDir second(true);
    const auto plan = PendingRestart();
    ASSERT_TRUE(plan);
    EXPECT_EQ(std::filesystem::path(plan->workingDir), std::filesystem::canonical(first.path()));
}

TEST_F(RestartProgramTest, ReplacementRunsTheImageInTheRecordedDirectoryWithOnlyTheStandardDescriptors) {
    test::TempDir target;
    test::TempDir elsewhere(true);
    // A descriptor the program left open, without close-on-exec.
    const int leftOpen = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leftOpen, 3);
    ASSERT_EQ(::fcntl(leftOpen, F_GETFD) & FD_CLOEXEC, 0);
    const int stderrFlags = ::fcntl(2, F_GETFD);

    RestartPlan plan{"/proc/self/exe", {"vorn-th-recorder", "--headless"}, target.path().string()};
    int calls = 0;
    const int status = ReplaceProcess(plan, [&](const std::string& path, const std::vector<std::string>& args) {
        ++calls;
        EXPECT_EQ(path, "/proc/self/exe");
        EXPECT_EQ(args, plan.args);
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(target.path()));
        EXPECT_NE(::fcntl(leftOpen, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(::fcntl(2, F_GETFD), stderrFlags);
        errno = ENOENT;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_NE(status, 0) << "an exec that returns has failed";
    ::close(leftOpen);
}

TEST_F(RestartProgramTest, WithoutArgumentsTheImageGetsItsOwnPathAsArgvZero) {
    test::TempDir dir(true);
    RestartPlan plan{"/proc/self/exe", {}, dir.path().string()};
    std::vector<std::string> got;
    ReplaceProcess(plan, [&](const std::string&, const std::vector<std::string>& args) { got = args; });
    EXPECT_EQ(got, (std::vector<std::string>{"/proc/self/exe"}));
}

TEST_F(RestartProgramTest, AWorkingDirectoryGoneMeansNoExecAndAFailedEnd) {
    test::TempDir dir(true);
    RestartPlan plan{"/proc/self/exe", {"x"}, (dir.path() / "gone").string()};
    int calls = 0;
    EXPECT_NE(ReplaceProcess(plan, [&](const std::string&, const std::vector<std::string>&) { ++calls; }), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
}

}  // namespace
