#include "settings/PointSettings.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "link/NodeValueRange.h"
#include "link/Recorder.h"
#include "settings/SettingsText.h"

namespace vth {

namespace {

// The six number fields in dialog order.
struct NumberField {
    PointSettingsField field;
    const char* label;
    std::string PointSettingsTexts::*text;
    float PointSettingsValues::*value;
};
constexpr NumberField kNumbers[] = {
    {PointSettingsField::TempUp, "温度上限", &PointSettingsTexts::tempUp, &PointSettingsValues::tempUp},
    {PointSettingsField::TempLow, "温度下限", &PointSettingsTexts::tempLow, &PointSettingsValues::tempLow},
    {PointSettingsField::RHUp, "湿度上限", &PointSettingsTexts::rhUp, &PointSettingsValues::rhUp},
    {PointSettingsField::RHLow, "湿度下限", &PointSettingsTexts::rhLow, &PointSettingsValues::rhLow},
    {PointSettingsField::TempOffset, "温度补差值", &PointSettingsTexts::tempOffset,
     &PointSettingsValues::tempOffset},
    {PointSettingsField::RHOffset, "湿度补差值", &PointSettingsTexts::rhOffset,
     &PointSettingsValues::rhOffset},
};

PointSettingsParse refusal(PointSettingsParse r, PointSettingsField field, std::string message) {
    r.badField = field;
    r.message = std::move(message);
    return r;
}

bool isBlankName(std::string_view name) { return TrimBlanks(name).empty(); }

// "upper/lower" or "temperature/humidity", one decimal each.
std::string pairText(float a, float b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f/%.1f", static_cast<double>(a), static_cast<double>(b));
    return buf;
}

std::string switchText(int warnSwitch) {
    return warnSwitch == 0 ? kSwitchOffText : warnSwitch == 1 ? kSwitchOnText
                                                              : std::to_string(warnSwitch);
}

// One row's update and its audit row commit together, or neither does.
bool updateAudited(CAdoConnection& db, const char* statement, const std::vector<DbValue>& params,
                   const AuditEntry& entry, std::time_t now) {
    if (db.Execute(sql::kBegin).isNull())
        return false;
    const Recordset r = db.Execute(statement, params);
    if (r.isNull() || r.recordsAffected() != 1 || !AppendAudit(db, entry, now) ||
        db.Execute(sql::kCommit).isNull()) {
        db.Execute(sql::kRollback);
        return false;
    }
    return true;
}

}  // namespace

std::string OutOfRangeText(PointSettingsField field) {
    for (const NumberField& n : kNumbers)
        if (n.field == field)
            return std::string(n.label) + "超出范围(-3276.8～3276.7)！";
    return {};
}

PointSettingsValues PointSettingsFromRecord(const MonitorPoint& p) {
    PointSettingsValues v;
    v.name = p.Name;
    v.id = p.Id;
    v.warnSwitch = p.WarnSwitch;
    v.tempUp = p.TempWarnUp;
    v.tempLow = p.TempWarnLow;
    v.rhUp = p.RHWarnUp;
    v.rhLow = p.RHWarnLow;
    v.tempOffset = p.TempDValue;
    v.rhOffset = p.RHDValue;
    return v;
}

PointSettingsTexts FormatPointSettings(const PointSettingsValues& v) {
    PointSettingsTexts t;
    t.name = v.name;
    t.id = std::to_string(v.id);
    // A stored switch that is neither entry selects nothing, as the list box did.
    t.warnSwitch = v.warnSwitch == 0 ? kSwitchOffText : v.warnSwitch == 1 ? kSwitchOnText : "";
    t.tempUp = ShortestFloatText(v.tempUp);
    t.tempLow = ShortestFloatText(v.tempLow);
    t.rhUp = ShortestFloatText(v.rhUp);
    t.rhLow = ShortestFloatText(v.rhLow);
    t.tempOffset = ShortestFloatText(v.tempOffset);
    t.rhOffset = ShortestFloatText(v.rhOffset);
    return t;
}

PointSettingsParse ParsePointSettings(const PointSettingsTexts& t) {
    PointSettingsParse r;
    r.values.name = t.name;
    if (isBlankName(t.name))
        return refusal(r, PointSettingsField::Name, kEmptyNameText);

    const auto id = ParseSettingInteger(t.id);
    if (!id)
        return refusal(r, PointSettingsField::Id, kNotAnIntegerText);
    if (*id < kMinPointId || *id > kMaxPointId)
        return refusal(r, PointSettingsField::Id, kIdOutOfRangeText);
    r.values.id = static_cast<int>(*id);

    // Text typed into the switch box counts when it names an entry; anything else would
    // leave no selection, which has no meaning as a switch value.
    const std::string_view sw = TrimBlanks(t.warnSwitch);
    if (sw == kSwitchOffText)
        r.values.warnSwitch = 0;
    else if (sw == kSwitchOnText)
        r.values.warnSwitch = 1;
    else
        return refusal(r, PointSettingsField::WarnSwitch, kSwitchNotChosenText);

    for (const NumberField& n : kNumbers) {
        const auto v = ParseSettingFloat(t.*n.text);
        if (!v)
            return refusal(r, n.field, kNotANumberText);
        if (!fitsNodeValue(*v))
            return refusal(r, n.field, OutOfRangeText(n.field));
        r.values.*n.value = *v;
    }
    // Every field passed alone; what is left are the limit pairs.
    return CheckPointSettings(r.values);
}

PointSettingsParse CheckPointSettings(const PointSettingsValues& v) {
    PointSettingsParse r;
    r.values = v;
    if (isBlankName(v.name))
        return refusal(r, PointSettingsField::Name, kEmptyNameText);
    if (v.id < kMinPointId || v.id > kMaxPointId)
        return refusal(r, PointSettingsField::Id, kIdOutOfRangeText);
    if (v.warnSwitch != 0 && v.warnSwitch != 1)
        return refusal(r, PointSettingsField::WarnSwitch, kSwitchNotChosenText);
    for (const NumberField& n : kNumbers)
        if (!fitsNodeValue(v.*n.value))
            return refusal(r, n.field, OutOfRangeText(n.field));

    const struct {
        float upper, lower;
        PointSettingsField upperField, lowerField;
    } pairs[] = {
        {v.tempUp, v.tempLow, PointSettingsField::TempUp, PointSettingsField::TempLow},
        {v.rhUp, v.rhLow, PointSettingsField::RHUp, PointSettingsField::RHLow},
    };
    for (const auto& p : pairs) {
        switch (checkLimitPair(p.upper, p.lower)) {
            case LimitPairCheck::Ok: break;
            case LimitPairCheck::UpperOutOfRange:
                return refusal(r, p.upperField, OutOfRangeText(p.upperField));
            case LimitPairCheck::LowerOutOfRange:
                return refusal(r, p.lowerField, OutOfRangeText(p.lowerField));
            case LimitPairCheck::NotAscending:
                return refusal(r, p.upperField, kLimitOrderText);
        }
    }
    return r;
}

bool ApplyPointSettings(Recorder& app, int pointIndex, const PointSettingsValues& v) {
    if (pointIndex < 0 || pointIndex >= kMaxPoints)
        return false;
    Notifier& notifier = app.notifier();
    // Nothing a node cannot hold, and no nameless point, reaches the database or the link.
    if (const PointSettingsParse check = CheckPointSettings(v); !check.ok()) {
        notifier.showMessage(check.message);
        return false;
    }
    MonitorPoint& p = app.points()[static_cast<std::size_t>(pointIndex)];
    CComm485& link = app.link();

    // One sequence from the first step to the last, so the link's own database writes
    // wait until the whole confirmation is through.
    DbSession s;
    if (!s.ok()) {
        notifier.showMessage(kPointDbOpenErrorText);
        return false;
    }

    const bool nameChanged = v.name != p.Name;
    const bool idChanged = v.id != p.Id;
    // The row is found by its ID, so a new name under a new ID would be stored for a
    // point the node does not answer to yet.
    if (nameChanged && idChanged) {
        s.end();
        notifier.showMessage(kNameAndIdTogetherText);
        return false;
    }

    const std::time_t now = std::time(nullptr);
    auto entry = [&](const char* action, std::string oldValue, std::string newValue) {
        AuditEntry e;
        e.userLevel = app.UserLevel();
        e.action = action;
        e.pointId = p.Id;
        e.oldValue = std::move(oldValue);
        e.newValue = std::move(newValue);
        e.rowCount = 1;
        return e;
    };

    if (nameChanged) {
        // No row for the point stores nothing: that is no success either.
        if (!updateAudited(s.db(), sql::kUpdatePointName, {v.name, std::int64_t{p.Id}},
                           entry(audit::kPointName, p.Name, v.name), now)) {
            s.end();
            notifier.showMessage(kPointDbWriteErrorText);
            return false;
        }
        p.Name = v.name;
        app.alarms().setPointName(pointIndex, v.name);
        notifier.pointChanged(pointIndex);
    }

    // A node setting is recorded as asked for when its command is queued (the node
    // confirms it later); a request that cannot be recorded is not sent.
    const bool tempChanged = v.tempUp != p.TempWarnUp || v.tempLow != p.TempWarnLow;
    const bool rhChanged = v.rhUp != p.RHWarnUp || v.rhLow != p.RHWarnLow;
    // Below level 2 the offsets are hidden; a read-back that changed the record while the
    // dialog was open must not send the stale values the hidden edits still hold.
    const bool offsetsChanged =
        app.UserLevel() >= 2 && (v.tempOffset != p.TempDValue || v.rhOffset != p.RHDValue);
    const struct {
        bool changed;
        AuditEntry entry;
    } requests[] = {
        {idChanged, entry(audit::kPointId, std::to_string(p.Id), std::to_string(v.id))},
        {tempChanged, entry(audit::kTempLimits, pairText(p.TempWarnUp, p.TempWarnLow),
                            pairText(v.tempUp, v.tempLow))},
        {rhChanged, entry(audit::kRHLimits, pairText(p.RHWarnUp, p.RHWarnLow),
                          pairText(v.rhUp, v.rhLow))},
        {offsetsChanged, entry(audit::kOffsets, pairText(p.TempDValue, p.RHDValue),
                               pairText(v.tempOffset, v.rhOffset))},
    };
    std::vector<AuditEntry> asked;
    for (const auto& r : requests)
        if (r.changed)
            asked.push_back(r.entry);
    // The rows of the node settings asked for, all or none.
    if (!AppendAuditAll(s.db(), asked, now)) {
        s.end();
        notifier.showMessage(kPointDbWriteErrorText);
        return false;
    }

    if (idChanged)
        link.SetNodeId(p.Id, static_cast<uint8_t>(v.id));
    // Exact float comparisons: a field left as shown is the same float and sends nothing.
    if (tempChanged)
        link.SetTempLimits(p.Id, v.tempUp, v.tempLow);
    if (rhChanged)
        link.SetRHLimits(p.Id, v.rhUp, v.rhLow);
    if (offsetsChanged)
        link.SetDValues(p.Id, v.tempOffset, v.rhOffset);

    if (v.warnSwitch != p.WarnSwitch) {
        if (!updateAudited(s.db(), sql::kUpdateWarnSwitch,
                           {std::int64_t{v.warnSwitch}, std::int64_t{p.Id}},
                           entry(audit::kAlarmSwitch, switchText(p.WarnSwitch),
                                 switchText(v.warnSwitch)),
                           now)) {
            s.end();
            notifier.showMessage(kPointDbWriteErrorText);
            return false;
        }
        p.WarnSwitch = v.warnSwitch;
    }

    s.end();
    return true;
}

}  // namespace vth
