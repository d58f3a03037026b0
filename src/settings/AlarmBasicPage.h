#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/SysSettings.h"
#include "settings/AlarmSheetField.h"

namespace vth {

inline constexpr const char* kBuiltInSoundFolder = "./AlarmSound/";
inline constexpr int kBuiltInSoundCount = 5;
inline constexpr int kSoundSourceBuiltIn = 0;
inline constexpr int kSoundSourceFile = 1;

inline constexpr const char* kChooseBuiltInSoundText =
    "请在列表中选择自带报警声音（Alarm1～Alarm5）！";
inline constexpr const char* kNoSoundFileChosenText = "请先选择报警声音文件！";
// sys.ini reads the path back with 100 bytes, one of them the end of the text.
inline constexpr std::size_t kSoundPathMaxBytes = 99;
inline constexpr const char* kSoundPathTooLongText =
    "报警声音文件路径太长（最多99个字节），无法保存：";
inline constexpr const char* kSoundPathNotGbkText = "报警声音文件路径含有无法保存的字符：";

// Page "报警基本设置" as its controls hold it.
struct AlarmBasicTexts {
    bool recordEnabled = true;
    std::string recordHours;  // the three hidden edits
    std::string recordMinutes;
    std::string recordSeconds;
    bool soundEnabled = true;
    int soundSource = kSoundSourceBuiltIn;
    std::string builtInSound;  // the sound list's text: an entry, or what was typed
    std::string chosenPath;
    bool liveAlarms = false;  // "启用实时报警"
};

// What the page's save stores.
struct AlarmBasicValues {
    int32_t recordEnabled = 1;
    int32_t recordHours = 0;
    int32_t recordMinutes = 2;
    int32_t recordSeconds = 0;
    int32_t soundEnabled = 1;
    int32_t soundSource = kSoundSourceBuiltIn;
    int32_t soundIndex = 0;
    std::string chosenPath;
    std::string soundPath;  // the file actually played on alarm
    int32_t liveAlarms = 0;
};

struct AlarmBasicParse {
    AlarmBasicValues values;
    AlarmSheetField badField = AlarmSheetField::None;
    std::string message;

    bool ok() const { return badField == AlarmSheetField::None; }
};

AlarmBasicTexts AlarmBasicTextsOf(const SysSettings& settings);

// "Alarm1" … "Alarm5" and "./AlarmSound/Alarm1.wav" … for index 0…4.
std::string BuiltInSoundName(int index);
std::string BuiltInSoundPath(int index);
// The index of a list text that names an entry.
std::optional<int> BuiltInSoundIndex(std::string_view name);

// The save's values. The interval edits must hold whole numbers; a sound list text that
// names no entry is refused while the built-in source is chosen and otherwise keeps
// `storedIndex`. A chosen path sys.ini cannot hold whole is refused. The played file is
// the chosen path for source 1, else the built-in file.
AlarmBasicParse ParseAlarmBasic(const AlarmBasicTexts& texts, int32_t storedIndex);

// The file "试听" plays for the controls as they stand, or why there is none.
struct SoundChoice {
    std::string path;
    std::string message;
};
SoundChoice SoundToPlay(const AlarmBasicTexts& texts);

// "" when a chosen file's path can be stored and read back whole.
std::string CheckChosenSoundPath(const std::string& path);

}  // namespace vth
