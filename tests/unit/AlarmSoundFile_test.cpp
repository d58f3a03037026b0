// The header check every alarm sound passes before it is handed to the sound system.
#include "alarm/AlarmSoundFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/WavBytes.h"

using namespace vth;

namespace {

using test::riffChunk;
using test::riffFile;
using test::wavFormat;

const std::string kPcm16 = wavFormat(1, 1, 16000, 16);
const std::string kSamples(64, '\x10');

TEST(AlarmSoundFile, HeadersAreJudgedBeforeAnythingPlays) {
    struct Case {
        const char* what;
        std::string bytes;
        SoundFileCheck want;
    };
    const std::string plain = riffFile(riffChunk("fmt ", kPcm16) + riffChunk("data", kSamples));
    const Case cases[] = {
        {"16-bit mono PCM", plain, SoundFileCheck::Ok},
        {"8-bit stereo PCM",
         riffFile(riffChunk("fmt ", wavFormat(1, 2, 8000, 8)) + riffChunk("data", kSamples)),
         SoundFileCheck::Ok},
        {"24-bit PCM",
         riffFile(riffChunk("fmt ", wavFormat(1, 1, 44100, 24)) + riffChunk("data", kSamples)),
         SoundFileCheck::Ok},
        {"32-bit PCM",
         riffFile(riffChunk("fmt ", wavFormat(1, 1, 44100, 32)) + riffChunk("data", kSamples)),
         SoundFileCheck::Ok},
        {"format chunk of 18 bytes",
         riffFile(riffChunk("fmt ", kPcm16 + std::string(2, '\0')) + riffChunk("data", kSamples)),
         SoundFileCheck::Ok},
        {"odd chunk skipped with its pad byte",
         riffFile(riffChunk("fmt ", kPcm16) + riffChunk("LIST", "abcde") +
                  riffChunk("data", kSamples)),
         SoundFileCheck::Ok},
        {"trailing bytes after the data", plain + "tail", SoundFileCheck::Ok},
        {"empty file", "", SoundFileCheck::NotWav},
        {"text file", "this is not a sound at all, only words", SoundFileCheck::NotWav},
        {"MP3 bytes", "ID3\x03\x00\x00\x00\x00\x00\x00" + kSamples, SoundFileCheck::NotWav},
        {"RIFF of another form",
         riffFile(riffChunk("fmt ", kPcm16) + riffChunk("data", kSamples), "AVI "),
         SoundFileCheck::NotWav},
        {"big-endian RIFX", "RIFX" + plain.substr(4), SoundFileCheck::NotWav},
        {"header only", riffFile(""), SoundFileCheck::NotWav},
        {"no data chunk", riffFile(riffChunk("fmt ", kPcm16)), SoundFileCheck::NotWav},
        {"data before format", riffFile(riffChunk("data", kSamples) + riffChunk("fmt ", kPcm16)),
         SoundFileCheck::NotWav},
        {"format chunk too short",
         riffFile(riffChunk("fmt ", kPcm16.substr(0, 12)) + riffChunk("data", kSamples)),
         SoundFileCheck::NotWav},
        {"data cut off", plain.substr(0, plain.size() - 10), SoundFileCheck::NotWav},
        {"chunk header cut off", riffFile(riffChunk("fmt ", kPcm16)) + "da",
         SoundFileCheck::NotWav},
        {"IEEE float",
         riffFile(riffChunk("fmt ", wavFormat(3, 1, 16000, 32)) + riffChunk("data", kSamples)),
         SoundFileCheck::Encoding},
        {"ADPCM",
         riffFile(riffChunk("fmt ", wavFormat(2, 1, 16000, 4)) + riffChunk("data", kSamples)),
         SoundFileCheck::Encoding},
        {"extensible header",
         riffFile(riffChunk("fmt ", wavFormat(0xFFFE, 1, 16000, 16)) + riffChunk("data", kSamples)),
         SoundFileCheck::Encoding},
        {"12-bit samples",
         riffFile(riffChunk("fmt ", wavFormat(1, 1, 16000, 12)) + riffChunk("data", kSamples)),
         SoundFileCheck::Encoding},
        {"no channels",
         riffFile(riffChunk("fmt ", wavFormat(1, 0, 16000, 16)) + riffChunk("data", kSamples)),
         SoundFileCheck::Encoding},
        {"rate 0",
         riffFile(riffChunk("fmt ", wavFormat(1, 1, 0, 16)) + riffChunk("data", kSamples)),
         SoundFileCheck::Encoding},
        {"no samples", riffFile(riffChunk("fmt ", kPcm16) + riffChunk("data", "")),
         SoundFileCheck::Empty},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("sound.wav", c.bytes);
        EXPECT_EQ(CheckAlarmSoundFile((dir / "sound.wav").string()), c.want);
    }
}

TEST(AlarmSoundFile, WhatIsNoFileIsMissing) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "AlarmSound.wav");
    EXPECT_EQ(CheckAlarmSoundFile((dir / "nothing.wav").string()), SoundFileCheck::Missing);
    EXPECT_EQ(CheckAlarmSoundFile((dir / "AlarmSound.wav").string()), SoundFileCheck::Missing);
    EXPECT_EQ(CheckAlarmSoundFile(""), SoundFileCheck::Missing);
}

TEST(AlarmSoundFile, EachFailureNamesTheFile) {
    const std::string path = "./AlarmSound/Alarm3.wav";
    const struct {
        SoundFileCheck check;
        std::string text;
    } cases[] = {
        {SoundFileCheck::Ok, ""},
        {SoundFileCheck::Missing, "报警声音文件不存在：./AlarmSound/Alarm3.wav"},
        {SoundFileCheck::NotWav, "报警声音文件不是WAV格式：./AlarmSound/Alarm3.wav"},
        {SoundFileCheck::Encoding,
         "报警声音文件的编码无法播放（只能播放PCM编码的WAV文件）：./AlarmSound/Alarm3.wav"},
        {SoundFileCheck::Empty, "报警声音文件中没有声音数据：./AlarmSound/Alarm3.wav"},
    };
    for (const auto& c : cases) EXPECT_EQ(SoundFileCheckText(c.check, path), c.text);
}

}  // namespace
