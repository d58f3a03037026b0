// The headless program names the settings it would not take silently, one line each,
// before it starts.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "common/IniFile.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(HeadlessSettings, EachRefusedSettingIsPrintedOnceBeforeTheStart) {
    test::TempDir dir;
    const std::string ini = (dir / "sys.ini").string();
    const std::string longPort = "/dev/serial/by-id/" + std::string(300, 'p');
    ASSERT_TRUE(IniFile::WriteString(ini, "基本参数", "轮询数据时间毫秒", "abc"));
    ASSERT_TRUE(IniFile::WriteString(ini, "基本参数", "数据通信端口", longPort));

    test::ChildProcess app(VTH_RECORDER_BIN, {"--headless"}, dir.path().string());
    ASSERT_TRUE(app.waitForLine("start: ")) << app.output();
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(3s), 0) << app.output();

    const std::string& out = app.output();
    const std::string pollWarning = "./sys.ini: [基本参数] 轮询数据时间毫秒=\"abc\"";
    const std::string portWarning = "./sys.ini: [基本参数] 数据通信端口 is longer than 259";
    EXPECT_EQ(countOf(out, pollWarning), 1) << out;
    EXPECT_EQ(countOf(out, portWarning), 1) << out;
    EXPECT_EQ(countOf(out, "短信报警端口"), 0) << out;
    EXPECT_LT(out.find(pollWarning), out.find("start: ")) << out;
    EXPECT_LT(out.find(portWarning), out.find("start: ")) << out;
}
