// The alarm sound through Qt Multimedia: files refused before they reach it, the real
// playback of a tone (on machines with or without a sound device), stop, and a file the
// sound system refuses after all.
#include "alarm/QtAlarmSoundPlayer.h"

#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "alarm/AlarmSoundFile.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

using namespace vth;

namespace {

class SoundPlayer : public ::testing::Test {
protected:
    // Waits until the sound system has finished loading what it was given.
    static bool settled(const QtAlarmSoundPlayer& p) {
        return test::pumpUntil(
            [&] { return p.status() == QSoundEffect::Ready || p.status() == QSoundEffect::Error; });
    }

    std::string path(const char* name) const { return (dir / name).string(); }

    test::TempDir dir;
    test::RecordingNotifier notifier;
    int outputChecks = 0;
    // Whatever the machine has, the file is handed on.
    QtAlarmSoundPlayer::OutputCheck anyOutput = [this] {
        ++outputChecks;
        return true;
    };
};

TEST_F(SoundPlayer, FilesItCannotPlayAreRefusedWithTheirReason) {
    dir.write("text.wav", "RIFF? no, a note about alarms");
    dir.write("float.wav",
              test::riffFile(test::riffChunk("fmt ", test::wavFormat(3, 1, 16000, 32)) +
                             test::riffChunk("data", std::string(64, '\0'))));
    dir.write("silent.wav",
              test::riffFile(test::riffChunk("fmt ", test::wavFormat(1, 1, 16000, 16)) +
                             test::riffChunk("data", "")));
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {path("none.wav"), "报警声音文件不存在：" + path("none.wav")},
        {path("text.wav"), "报警声音文件不是WAV格式：" + path("text.wav")},
        {path("float.wav"),
         "报警声音文件的编码无法播放（只能播放PCM编码的WAV文件）：" + path("float.wav")},
        {path("silent.wav"), "报警声音文件中没有声音数据：" + path("silent.wav")},
    };
    QtAlarmSoundPlayer player(notifier, anyOutput);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(player.play(c.path), c.message);
        EXPECT_EQ(player.status(), QSoundEffect::Null) << "nothing was handed to the sound system";
        EXPECT_FALSE(player.isPlaying());
    }
    EXPECT_EQ(outputChecks, 0);
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(SoundPlayer, NoSoundDeviceIsSaidInsteadOfPlayingSilently) {
    dir.write("tone.wav", test::toneWav());
    QtAlarmSoundPlayer player(notifier, [] { return false; });
    EXPECT_EQ(player.play(path("tone.wav")), "没有可用的声音输出设备，无法播放报警声音！");
    EXPECT_EQ(player.status(), QSoundEffect::Null);
    EXPECT_FALSE(player.isPlaying());
}

// The real sound system, on the machine's own device when it has one: the tone loads,
// plays and stops; on a machine without a device the operator is told so.
TEST_F(SoundPlayer, RealPlaybackSmoke) {
    dir.write("tone.wav", test::toneWav(1500));
    {
        QtAlarmSoundPlayer player(notifier);
        const std::string answer = player.play(path("tone.wav"));
        if (QtAlarmSoundPlayer::SystemHasAudioOutput())
            EXPECT_EQ(answer, "");
        else
            EXPECT_EQ(answer, "没有可用的声音输出设备，无法播放报警声音！");
        player.stop();
        EXPECT_FALSE(player.isPlaying());
    }
    // Handed on whatever the device: the decoder takes the tone and playback starts.
    QtAlarmSoundPlayer player(notifier, anyOutput);
    ASSERT_EQ(player.play(path("tone.wav")), "");
    EXPECT_EQ(outputChecks, 1);
    ASSERT_TRUE(settled(player));
    EXPECT_EQ(player.status(), QSoundEffect::Ready);
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    // Again from the start, then a second stop of nothing.
    ASSERT_EQ(player.play(path("tone.wav")), "");
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(notifier.messages().empty());
}

// A header that passes the check and a decoder that still refuses the file (Qt 6.4's
// does not skip the pad byte after a chunk of odd length): the operator hears of it once
// per try.
TEST_F(SoundPlayer, AFileTheSoundSystemRefusesIsReportedForEachTry) {
    const std::string samples(3200, '\0');
    dir.write("tagged.wav",
              test::riffFile(test::riffChunk("LIST", "INFOx") +
                             test::riffChunk("fmt ", test::wavFormat(1, 1, 16000, 16)) +
                             test::riffChunk("data", samples)));
    ASSERT_EQ(CheckAlarmSoundFile(path("tagged.wav")), SoundFileCheck::Ok);
    dir.write("tone.wav", test::toneWav());

    QtAlarmSoundPlayer player(notifier, anyOutput);
    ASSERT_EQ(player.play(path("tagged.wav")), "");
    ASSERT_TRUE(settled(player));
    ASSERT_EQ(player.status(), QSoundEffect::Error);
    ASSERT_TRUE(test::pumpUntil([&] { return notifier.messages().size() == 1; }));
    EXPECT_EQ(notifier.messages()[0].text, "报警声音文件无法播放：" + path("tagged.wav"));

    // The same file again is loaded again, and refused again.
    ASSERT_EQ(player.play(path("tagged.wav")), "");
    ASSERT_TRUE(settled(player));
    ASSERT_TRUE(test::pumpUntil([&] { return notifier.messages().size() == 2; }));

    // A good file afterwards plays, and says nothing.
    ASSERT_EQ(player.play(path("tone.wav")), "");
    ASSERT_TRUE(settled(player));
    EXPECT_EQ(player.status(), QSoundEffect::Ready);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(notifier.messages().size(), 2u);
}

}  // namespace
