#include "settings/PointSettings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "link/Recorder.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"

namespace vth {

namespace {

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// from_chars takes neither surrounding blanks nor a leading '+', which operators type.
std::string_view numberBody(std::string_view s) {
    s = trimmed(s);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    return s;
}

std::optional<long long> parseInteger(std::string_view text) {
    const std::string_view s = numberBody(text);
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<float> parseFloat(std::string_view text) {
    const std::string_view s = numberBody(text);
    float v = 0.0f;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // "inf" and "nan" are no numbers an operator means.
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string formatFloat(float v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

}  // namespace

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
    t.tempUp = formatFloat(v.tempUp);
    t.tempLow = formatFloat(v.tempLow);
    t.rhUp = formatFloat(v.rhUp);
    t.rhLow = formatFloat(v.rhLow);
    t.tempOffset = formatFloat(v.tempOffset);
    t.rhOffset = formatFloat(v.rhOffset);
    return t;
}

PointSettingsParse ParsePointSettings(const PointSettingsTexts& t) {
    PointSettingsParse r;
    auto refuse = [&r](PointSettingsField field, const char* message) {
        r.badField = field;
        r.message = message;
        return r;
    };

    r.values.name = t.name;

    const auto id = parseInteger(t.id);
    if (!id)
        return refuse(PointSettingsField::Id, kNotAnIntegerText);
    if (*id < kMinPointId || *id > kMaxPointId)
        return refuse(PointSettingsField::Id, kIdOutOfRangeText);
    r.values.id = static_cast<int>(*id);

    // Text typed into the switch box counts when it names an entry; anything else would
    // leave no selection, which has no meaning as a switch value.
    const std::string_view sw = trimmed(t.warnSwitch);
    if (sw == kSwitchOffText)
        r.values.warnSwitch = 0;
    else if (sw == kSwitchOnText)
        r.values.warnSwitch = 1;
    else
        return refuse(PointSettingsField::WarnSwitch, kSwitchNotChosenText);

    const struct {
        const std::string& text;
        float& value;
        PointSettingsField field;
    } floats[] = {
        {t.tempUp, r.values.tempUp, PointSettingsField::TempUp},
        {t.tempLow, r.values.tempLow, PointSettingsField::TempLow},
        {t.rhUp, r.values.rhUp, PointSettingsField::RHUp},
        {t.rhLow, r.values.rhLow, PointSettingsField::RHLow},
        {t.tempOffset, r.values.tempOffset, PointSettingsField::TempOffset},
        {t.rhOffset, r.values.rhOffset, PointSettingsField::RHOffset},
    };
    for (const auto& f : floats) {
        const auto v = parseFloat(f.text);
        if (!v)
            return refuse(f.field, kNotANumberText);
        f.value = *v;
    }
    return r;
}

bool ApplyPointSettings(Recorder& app, int pointIndex, const PointSettingsValues& v) {
    if (pointIndex < 0 || pointIndex >= kMaxPoints)
        return false;
    Notifier& notifier = app.notifier();
    if (v.id < kMinPointId || v.id > kMaxPointId) {
        notifier.showMessage(kIdOutOfRangeText);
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

    if (nameChanged) {
        if (s.db().Execute(sql::kUpdatePointName, {v.name, std::int64_t{p.Id}}).isNull()) {
            s.end();
            notifier.showMessage(kPointDbWriteErrorText);
            return false;
        }
        p.Name = v.name;
        notifier.pointChanged(pointIndex);
    }

    if (idChanged)
        link.SetNodeId(p.Id, static_cast<uint8_t>(v.id));
    // Exact float comparisons: a field left as shown is the same float and sends nothing.
    if (v.tempUp != p.TempWarnUp || v.tempLow != p.TempWarnLow)
        link.SetTempLimits(p.Id, v.tempUp, v.tempLow);
    if (v.rhUp != p.RHWarnUp || v.rhLow != p.RHWarnLow)
        link.SetRHLimits(p.Id, v.rhUp, v.rhLow);
    // Below level 2 the offsets are hidden; a read-back that changed the record while the
    // dialog was open must not send the stale values the hidden edits still hold.
    if (app.UserLevel() >= 2 && (v.tempOffset != p.TempDValue || v.rhOffset != p.RHDValue))
        link.SetDValues(p.Id, v.tempOffset, v.rhOffset);

    if (v.warnSwitch != p.WarnSwitch) {
        if (s.db()
                .Execute(sql::kUpdateWarnSwitch,
                         {std::int64_t{v.warnSwitch}, std::int64_t{p.Id}})
                .isNull()) {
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
