#pragma once

#include <string>

namespace vth {

inline constexpr const char* kSoundMissingText = "报警声音文件不存在：";
inline constexpr const char* kSoundNotWavText = "报警声音文件不是WAV格式：";
inline constexpr const char* kSoundEncodingText =
    "报警声音文件的编码无法播放（只能播放PCM编码的WAV文件）：";
inline constexpr const char* kSoundEmptyText = "报警声音文件中没有声音数据：";
// A file that passed the check and still could not be played.
inline constexpr const char* kSoundNotPlayableText = "报警声音文件无法播放：";
inline constexpr const char* kNoAudioOutputText = "没有可用的声音输出设备，无法播放报警声音！";

enum class SoundFileCheck {
    Ok,
    Missing,   // no such file, or not a regular file
    NotWav,    // no RIFF/WAVE header, no "fmt " or "data" chunk, or a chunk cut off
    Encoding,  // a WAV, but not the plain PCM of 8, 16, 24 or 32 bits the player takes
    Empty,     // a WAV without samples
};

// Reads only the chunk headers and the format, so a large file costs no more than a
// small one. Nothing is handed to the sound system before this says Ok: it plays nothing
// and says nothing about a file it cannot use.
SoundFileCheck CheckAlarmSoundFile(const std::string& path);

// The operator's text for a failed check, naming the file; "" for Ok.
std::string SoundFileCheckText(SoundFileCheck check, const std::string& path);

}  // namespace vth
