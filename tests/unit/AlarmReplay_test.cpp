// How often the alarm sound restarts, and what the banner says.
#include "alarm/AlarmReplay.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "support/WavBytes.h"

using namespace vth;
using namespace std::chrono_literals;
using namespace vth::test;

namespace {

std::string samples(std::size_t bytes) { return std::string(bytes, '\x10'); }

}  // namespace

TEST(AlarmReplay, APlayTimeIsTheSampleBytesOverTheBytesPerSecond) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::chrono::milliseconds> want;
    };
    const std::string mono16 = riffChunk("fmt ", wavFormat(1, 1, 16000, 16));  // 32000 B/s
    const std::string stereo8 = riffChunk("fmt ", wavFormat(1, 2, 8000, 8));   // 16000 B/s
    const Case cases[] = {
        {"a 300 ms tone", toneWav(300), 300ms},
        {"stereo 8 bit, 1.5 s", riffFile(stereo8 + riffChunk("data", samples(24000))), 1500ms},
        {"a list chunk of odd length before the samples",
         riffFile(mono16 + riffChunk("LIST", "abc") + riffChunk("data", samples(64000))), 2000ms},
        {"a longer format chunk (extra bytes skipped)",
         riffFile(riffChunk("fmt ", wavFormat(1, 1, 16000, 16) + std::string(2, '\0')) +
                  riffChunk("data", samples(16000))),
         500ms},
        {"not RIFF", "RIFX" + toneWav(300).substr(4), std::nullopt},
        {"no format before the samples", riffFile(riffChunk("data", samples(100)) + mono16),
         std::nullopt},
        {"a format of 0 bytes per second",
         riffFile(riffChunk("fmt ", wavFormat(1, 0, 16000, 16)) + riffChunk("data", samples(10))),
         std::nullopt},
        {"cut off in the format", toneWav(300).substr(0, 24), std::nullopt},
        {"empty", "", std::nullopt},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("a.wav", c.bytes);
        EXPECT_EQ(WavPlayTime((dir / "a.wav").string()), c.want);
    }
    EXPECT_EQ(WavPlayTime((dir / "missing.wav").string()), std::nullopt);
}

TEST(AlarmReplay, TheSoundRestartsOncePerPlayButNotFasterThanTheFloor) {
    TempDir dir;
    dir.write("long.wav", toneWav(1200));
    dir.write("short.wav", toneWav(100));
    dir.write("text.wav", "no sound here");
    EXPECT_EQ(AlarmReplayPeriod((dir / "long.wav").string()), 1200ms);
    EXPECT_EQ(AlarmReplayPeriod((dir / "short.wav").string()), kMinReplay);
    EXPECT_EQ(AlarmReplayPeriod((dir / "text.wav").string()), kUnknownReplay);
    EXPECT_EQ(AlarmReplayPeriod((dir / "missing.wav").string()), kUnknownReplay);
}

TEST(AlarmReplay, TheBannerNamesEachAlarmAndWhichAreAcknowledged) {
    EXPECT_EQ(AlarmBannerText({}), "");
    ActiveAlarm a;
    a.pointId = 7;
    a.pointName = "冷库一";
    a.event = "温度上限报警";
    ActiveAlarm b;
    b.pointId = 9;
    b.pointName = "监测点9";
    b.kind = AlarmKind::CommFault;
    b.event = "通信故障报警";
    b.acknowledged = true;
    EXPECT_EQ(AlarmBannerText({a}), "报警：冷库一 温度上限报警");
    EXPECT_EQ(AlarmBannerText({a, b}), "报警：冷库一 温度上限报警；监测点9 通信故障报警（已确认）");
}
