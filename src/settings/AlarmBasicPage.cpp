#include "settings/AlarmBasicPage.h"

#include "common/Gbk.h"
#include "settings/AlarmSheetInteger.h"
#include "settings/PointSettings.h"
#include "settings/SettingsText.h"

namespace vth {

AlarmBasicTexts AlarmBasicTextsOf(const SysSettings& s) {
    AlarmBasicTexts t;
    t.recordEnabled = s.AlarmRecordEnabled != 0;
    t.recordHours = std::to_string(s.AlarmRecordInterval.hours.load());
    t.recordMinutes = std::to_string(s.AlarmRecordInterval.minutes.load());
    t.recordSeconds = std::to_string(s.AlarmRecordInterval.seconds.load());
    t.soundEnabled = s.AlarmSoundEnabled != 0;
    // Only 1 means a chosen file; every other stored value plays a built-in sound.
    t.soundSource = s.AlarmSoundSource == kSoundSourceFile ? kSoundSourceFile : kSoundSourceBuiltIn;
    const int index = s.AlarmSoundIndex;
    t.builtInSound = index >= 0 && index < kBuiltInSoundCount ? BuiltInSoundName(index) : "";
    t.chosenPath = s.ChosenSoundPath;
    t.liveAlarms = s.LiveAlarmEnabled != 0;
    return t;
}

std::string BuiltInSoundName(int index) {
    return "Alarm" + std::to_string(index + 1);
}

std::string BuiltInSoundPath(int index) {
    return std::string(kBuiltInSoundFolder) + BuiltInSoundName(index) + ".wav";
}

std::optional<int> BuiltInSoundIndex(std::string_view name) {
    name = TrimBlanks(name);
    for (int i = 0; i < kBuiltInSoundCount; ++i)
        if (name == BuiltInSoundName(i))
            return i;
    return std::nullopt;
}

AlarmBasicParse ParseAlarmBasic(const AlarmBasicTexts& t, int32_t storedIndex) {
    AlarmBasicParse r;
    AlarmBasicValues& v = r.values;
    v.recordEnabled = t.recordEnabled ? 1 : 0;
    v.liveAlarms = t.liveAlarms ? 1 : 0;
    r.badField = ParseAlarmSheetIntegers({
        {t.recordHours, v.recordHours, AlarmSheetField::RecordHours},
        {t.recordMinutes, v.recordMinutes, AlarmSheetField::RecordMinutes},
        {t.recordSeconds, v.recordSeconds, AlarmSheetField::RecordSeconds},
    });
    if (!r.ok()) {
        r.message = kNotAnIntegerText;
        return r;
    }
    v.soundEnabled = t.soundEnabled ? 1 : 0;
    v.soundSource = t.soundSource == kSoundSourceFile ? kSoundSourceFile : kSoundSourceBuiltIn;
    const auto index = BuiltInSoundIndex(t.builtInSound);
    if (!index && v.soundSource == kSoundSourceBuiltIn) {
        r.badField = AlarmSheetField::BuiltInSound;
        r.message = kChooseBuiltInSoundText;
        return r;
    }
    v.soundIndex = index.value_or(storedIndex);
    if (std::string refused = CheckChosenSoundPath(t.chosenPath); !refused.empty()) {
        r.badField = AlarmSheetField::ChosenPath;
        r.message = std::move(refused);
        return r;
    }
    v.chosenPath = t.chosenPath;
    v.soundPath = v.soundSource == kSoundSourceFile ? t.chosenPath : BuiltInSoundPath(v.soundIndex);
    return r;
}

SoundChoice SoundToPlay(const AlarmBasicTexts& t) {
    if (t.soundSource == kSoundSourceFile) {
        if (TrimBlanks(t.chosenPath).empty())
            return {{}, kNoSoundFileChosenText};
        return {t.chosenPath, {}};
    }
    const auto index = BuiltInSoundIndex(t.builtInSound);
    if (!index)
        return {{}, kChooseBuiltInSoundText};
    return {BuiltInSoundPath(*index), {}};
}

std::string CheckChosenSoundPath(const std::string& path) {
    const auto gbk = utf8ToGbk(path);
    if (!gbk)
        return kSoundPathNotGbkText + path;
    if (gbk->size() > kSoundPathMaxBytes)
        return kSoundPathTooLongText + path;
    return {};
}

}  // namespace vth
