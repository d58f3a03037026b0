// The five alarm tones the project makes for a working directory: where they land, that
// each is a sound the alarm player accepts, that they differ, and that a second run keeps
// a tone the operator put in place.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "alarm/AlarmSoundFile.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

#ifdef VTH_DEMO_ASSETS_BIN

int runTool(const test::TempDir& dir) {
    test::ChildProcess tool(VTH_DEMO_ASSETS_BIN, {dir.path().string()});
    return tool.wait(30s);
}

TEST(DemoAssets, FiveDistinctTonesThePlayerAccepts) {
    test::TempDir dir;
    ASSERT_EQ(runTool(dir), 0);
    std::set<std::string> tones;
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "AlarmSound/Alarm" + std::to_string(n) + ".wav";
        SCOPED_TRACE(name);
        EXPECT_EQ(CheckAlarmSoundFile((dir / name).string()), SoundFileCheck::Ok);
        tones.insert(dir.read(name));
    }
    EXPECT_EQ(tones.size(), 5u);
}

TEST(DemoAssets, ASecondRunKeepsTonesInPlace) {
    test::TempDir dir;
    ASSERT_EQ(runTool(dir), 0);
    const std::string first = dir.read("AlarmSound/Alarm1.wav");
    dir.write("AlarmSound/Alarm2.wav", first);  // the operator's own choice
    ASSERT_EQ(runTool(dir), 0);
    EXPECT_EQ(dir.read("AlarmSound/Alarm2.wav"), first);
    EXPECT_EQ(dir.read("AlarmSound/Alarm1.wav"), first);
}

#else

TEST(DemoAssets, NotBuiltWithoutTheWindows) {
    GTEST_SKIP() << "vorn-demo-assets is built with the windows only";
}

#endif

}  // namespace
