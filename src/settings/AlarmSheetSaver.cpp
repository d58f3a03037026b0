#include "settings/AlarmSheetSaver.h"

#include <ctime>
#include <iterator>
#include <variant>
#include <vector>

#include "audit/AuditLog.h"
#include "common/Gbk.h"
#include "common/Notifier.h"

namespace vth {

struct AlarmSheetSaver::KeyWrite {
    SysKey key;
    std::variant<int32_t, double, std::string> value;
};

AlarmSheetSaver::AlarmSheetSaver(SysSettings& settings, Notifier& notifier, int32_t userLevel,
                                 std::string iniPath)
    : m_settings(settings),
      m_notifier(notifier),
      m_userLevel(userLevel),
      m_path(std::move(iniPath)) {}

bool AlarmSheetSaver::refuse(AlarmSheetField field, const std::string& message) {
    m_refused = field;
    m_notifier.showMessage(message);
    return false;
}

bool AlarmSheetSaver::saveLimits(const UnifiedLimitsTexts& texts) {
    m_refused = AlarmSheetField::None;
    const UnifiedLimitsParse p = ParseUnifiedLimits(texts);
    if (!p.ok())
        return refuse(p.badField, p.message);
    // Their order is the business of "统一报警值", not of the save.
    const UnifiedLimits& l = p.values;
    const std::vector<KeyWrite> writes = {
        {SysKey::UnifiedTempWarnUp, double{l.tempUp}},
        {SysKey::UnifiedTempWarnLow, double{l.tempLow}},
        {SysKey::UnifiedRHWarnUp, double{l.rhUp}},
        {SysKey::UnifiedRHWarnLow, double{l.rhLow}},
    };
    return writeKeys(audit::kAlarmSettings, writes);
}

bool AlarmSheetSaver::saveBasic(const AlarmBasicTexts& texts) {
    m_refused = AlarmSheetField::None;
    const AlarmBasicParse p = ParseAlarmBasic(texts, m_settings.AlarmSoundIndex);
    if (!p.ok())
        return refuse(p.badField, p.message);
    const AlarmBasicValues& v = p.values;
    const std::vector<KeyWrite> writes = {
        {SysKey::AlarmRecordEnabled, v.recordEnabled},
        {SysKey::AlarmRecordHours, v.recordHours},
        {SysKey::AlarmRecordMinutes, v.recordMinutes},
        {SysKey::AlarmRecordSeconds, v.recordSeconds},
        {SysKey::AlarmSoundEnabled, v.soundEnabled},
        {SysKey::AlarmSoundSource, v.soundSource},
        {SysKey::AlarmSoundIndex, v.soundIndex},
        {SysKey::ChosenSoundPath, v.chosenPath},
        {SysKey::AlarmSoundPath, v.soundPath},
        {SysKey::LiveAlarmEnabled, v.liveAlarms},
    };
    return writeKeys(audit::kAlarmSettings, writes);
}

bool AlarmSheetSaver::saveSms(const SmsAlarmTexts& texts) {
    return saveSmsPage(texts, true);
}

bool AlarmSheetSaver::saveSmsWithoutPort(const SmsAlarmTexts& texts) {
    return saveSmsPage(texts, false);
}

bool AlarmSheetSaver::saveSmsPage(const SmsAlarmTexts& texts, bool withPort) {
    m_refused = AlarmSheetField::None;
    const SmsAlarmParse p = ParseSmsAlarm(texts, withPort);
    if (!p.ok())
        return refuse(p.badField, p.message);
    const SmsAlarmValues& v = p.values;
    std::vector<KeyWrite> writes{{SysKey::SmsEnabled, v.enabled}};
    for (int i = 0; i < kPhoneCount; ++i) {
        writes.push_back({phoneEnabledKey(i), v.phoneEnabled[i]});
        writes.push_back({phoneNumberKey(i), v.phoneNumber[i]});
    }
    const KeyWrite rest[] = {
        {SysKey::SendOnAlarmStart, v.sendOnStart},   {SysKey::SendDuringAlarm, v.sendDuring},
        {SysKey::SmsRepeatMinutes, v.repeatMinutes}, {SysKey::SmsRepeatCount, v.repeatCount},
        {SysKey::SendOnAlarmEnd, v.sendOnEnd},       {SysKey::SmsCentre, v.centre},
    };
    writes.insert(writes.end(), std::begin(rest), std::end(rest));
    const bool portChanged = withPort && v.port != m_settings.SmsPort;
    if (portChanged)
        writes.push_back({SysKey::SmsPort, v.port});
    const bool written = writeKeys(audit::kSmsSettings, writes);
    // The modem port is opened at start only, so a stored new port needs a fresh start.
    if (written && portChanged)
        m_restart = true;
    return written;
}

bool AlarmSheetSaver::apply(AlarmPage active, const AlarmSheetTexts& texts) {
    switch (active) {
        case AlarmPage::Limits:
            return saveLimits(texts.limits);
        case AlarmPage::Basic:
            return saveBasic(texts.basic);
        case AlarmPage::Sms:
            return saveSms(texts.sms);
    }
    return false;
}

AlarmSheetSaver::OkStep AlarmSheetSaver::ok(AlarmPage active, const AlarmSheetTexts& texts) {
    if (!apply(active, texts))
        return OkStep::Stay;
    return m_restart ? OkStep::RestartAndClose : OkStep::Close;
}

bool AlarmSheetSaver::writeKeys(const char* action, const std::vector<KeyWrite>& writes) {
    for (const KeyWrite& w : writes) {
        const auto* text = std::get_if<std::string>(&w.value);
        if (text && !utf8ToGbk(*text))
            return refuse(AlarmSheetField::None, SysKeyName(w.key) + kTextNotStorableText + *text);
    }
    // What the file held before, as the program reads it, so a value typed differently
    // ("35" for "35.0") is no change, and a value set in SysSettings but never saved is.
    SysSettings before;
    LoadSysSettings(before, m_path);

    std::vector<SysKey> written;
    for (const KeyWrite& w : writes) {
        const bool ok = std::visit(
            [&](const auto& value) { return SaveSysSetting(m_settings, w.key, value, m_path); },
            w.value);
        if (!ok)
            break;
        written.push_back(w.key);
    }

    AuditEntry entry;
    entry.userLevel = m_userLevel;
    entry.action = action;
    for (SysKey key : written) {
        const std::string was = FormatSysSetting(before, key);
        const std::string now = FormatSysSetting(m_settings, key);
        if (was == now)
            continue;
        const std::string sep = entry.rowCount++ ? "; " : "";
        entry.oldValue += sep + SysKeyName(key) + "=" + was;
        entry.newValue += sep + SysKeyName(key) + "=" + now;
    }
    if (entry.rowCount > 0 && !AppendAudit(entry, std::time(nullptr)))
        m_notifier.showMessage(kSettingsNotAuditedText);

    if (written.size() != writes.size()) {
        m_notifier.showMessage(kSettingsNotWrittenText);
        return false;
    }
    return true;
}

}  // namespace vth
