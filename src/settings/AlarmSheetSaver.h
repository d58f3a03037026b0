#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/SysSettings.h"
#include "settings/AlarmBasicPage.h"
#include "settings/AlarmLimitsPage.h"
#include "settings/AlarmSheetField.h"
#include "settings/SmsAlarmPage.h"

namespace vth {

class Notifier;

inline constexpr const char* kSettingsNotWrittenText =
    "无法写入配置文件sys.ini，设置未能全部保存！";
inline constexpr const char* kSettingsNotAuditedText = "设置已保存，但无法写入审计记录！";
inline constexpr const char* kTextNotStorableText = "含有无法保存到sys.ini的字符：";

// Every page of the sheet as its controls hold it; a save reads only its own page.
struct AlarmSheetTexts {
    UnifiedLimitsTexts limits;
    AlarmBasicTexts basic;
    SmsAlarmTexts sms;
};

// The saves of the alarm settings sheet and its OK/Apply rules. A save writes its page's
// keys to sys.ini in their fixed order, each with its SysSettings field; then one audit
// row (报警设置 or 短信报警设置) lists the keys whose stored value changed, old and new,
// in a transaction of its own. A page whose input is refused writes nothing; so is one
// with a text the GBK file cannot hold.
class AlarmSheetSaver {
public:
    enum class OkStep { Stay, Close, RestartAndClose };

    AlarmSheetSaver(SysSettings& settings, Notifier& notifier, int32_t userLevel,
                    std::string iniPath = kSysIniPath);

    // True when the page's keys are all written; false when refused (refusedField() then
    // names the input, and the message was shown) or a write failed.
    bool saveLimits(const UnifiedLimitsTexts& texts);
    bool saveBasic(const AlarmBasicTexts& texts);
    // Page 3; a port that differs from the stored one is stored last and asks for the
    // restart that OK performs.
    bool saveSms(const SmsAlarmTexts& texts);
    // "同步短信报警设置": page 3 without its port.
    bool saveSmsWithoutPort(const SmsAlarmTexts& texts);

    // Apply: the active page only.
    bool apply(AlarmPage active, const AlarmSheetTexts& texts);
    // OK: the active page only; the sheet closes when that save went through, and
    // restarts first when a page-3 save of this sheet changed the port.
    OkStep ok(AlarmPage active, const AlarmSheetTexts& texts);

    bool restartPending() const { return m_restart; }
    AlarmSheetField refusedField() const { return m_refused; }

private:
    struct KeyWrite;
    bool refuse(AlarmSheetField field, const std::string& message);
    bool saveSmsPage(const SmsAlarmTexts& texts, bool withPort);
    bool writeKeys(const char* action, const std::vector<KeyWrite>& writes);

    SysSettings& m_settings;
    Notifier& m_notifier;
    int32_t m_userLevel;
    std::string m_path;
    bool m_restart = false;
    AlarmSheetField m_refused = AlarmSheetField::None;
};

}  // namespace vth
