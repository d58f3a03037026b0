#include "settings/AlarmLimitsPage.h"

#include "common/TypedNumber.h"
#include "link/NodeValueRange.h"
#include "settings/PointSettings.h"
#include "settings/SettingsText.h"

namespace vth {

namespace {

struct LimitField {
    AlarmSheetField field;
    PointSettingsField named;  // for the range text the point settings use
    std::string UnifiedLimitsTexts::*text;
    float UnifiedLimits::*value;
};
constexpr LimitField kFields[] = {
    {AlarmSheetField::TempUp, PointSettingsField::TempUp, &UnifiedLimitsTexts::tempUp,
     &UnifiedLimits::tempUp},
    {AlarmSheetField::TempLow, PointSettingsField::TempLow, &UnifiedLimitsTexts::tempLow,
     &UnifiedLimits::tempLow},
    {AlarmSheetField::RHUp, PointSettingsField::RHUp, &UnifiedLimitsTexts::rhUp,
     &UnifiedLimits::rhUp},
    {AlarmSheetField::RHLow, PointSettingsField::RHLow, &UnifiedLimitsTexts::rhLow,
     &UnifiedLimits::rhLow},
};

UnifiedLimitsParse refusal(UnifiedLimitsParse r, AlarmSheetField field, std::string message) {
    r.badField = field;
    r.message = std::move(message);
    return r;
}

std::string rangeText(AlarmSheetField field) {
    for (const LimitField& f : kFields)
        if (f.field == field)
            return OutOfRangeText(f.named);
    return {};
}

}  // namespace

UnifiedLimits UnifiedLimitsOf(const SysSettings& s) {
    return {s.UnifiedTempWarnUp, s.UnifiedTempWarnLow, s.UnifiedRHWarnUp, s.UnifiedRHWarnLow};
}

void SetUnifiedLimits(SysSettings& s, const UnifiedLimits& l) {
    s.UnifiedTempWarnUp = l.tempUp;
    s.UnifiedTempWarnLow = l.tempLow;
    s.UnifiedRHWarnUp = l.rhUp;
    s.UnifiedRHWarnLow = l.rhLow;
}

UnifiedLimitsTexts FormatUnifiedLimits(const UnifiedLimits& l) {
    return {ShortestFloatText(l.tempUp), ShortestFloatText(l.tempLow), ShortestFloatText(l.rhUp),
            ShortestFloatText(l.rhLow)};
}

UnifiedLimitsParse ParseUnifiedLimits(const UnifiedLimitsTexts& texts) {
    UnifiedLimitsParse r;
    for (const LimitField& f : kFields) {
        const auto v = ParseSettingFloat(texts.*f.text);
        if (!v)
            return refusal(r, f.field, kNotANumberText);
        r.values.*f.value = *v;
    }
    return r;
}

UnifiedLimitsParse CheckUnifiedLimits(const UnifiedLimits& l) {
    UnifiedLimitsParse r;
    r.values = l;
    const struct {
        float upper, lower;
        AlarmSheetField upperField, lowerField;
    } pairs[] = {
        {l.tempUp, l.tempLow, AlarmSheetField::TempUp, AlarmSheetField::TempLow},
        {l.rhUp, l.rhLow, AlarmSheetField::RHUp, AlarmSheetField::RHLow},
    };
    for (const auto& p : pairs) {
        switch (checkLimitPair(p.upper, p.lower)) {
            case LimitPairCheck::Ok:
                break;
            case LimitPairCheck::UpperOutOfRange:
                return refusal(r, p.upperField, rangeText(p.upperField));
            case LimitPairCheck::LowerOutOfRange:
                return refusal(r, p.lowerField, rangeText(p.lowerField));
            case LimitPairCheck::NotAscending:
                return refusal(r, p.upperField, kLimitOrderText);
        }
    }
    return r;
}

AlarmListRow AlarmListRowOf(const MonitorPoint& p) {
    return {std::to_string(static_cast<int>(p.Id.load())),
            p.Name,
            OneDecimalFloatText(p.TempWarnUp),
            OneDecimalFloatText(p.TempWarnLow),
            OneDecimalFloatText(p.RHWarnUp),
            OneDecimalFloatText(p.RHWarnLow)};
}

void PutUnifiedLimits(AlarmListRow& row, const UnifiedLimits& l) {
    row[kListTempUp] = OneDecimalFloatText(l.tempUp);
    row[kListTempLow] = OneDecimalFloatText(l.tempLow);
    row[kListRHUp] = OneDecimalFloatText(l.rhUp);
    row[kListRHLow] = OneDecimalFloatText(l.rhLow);
}

std::string CheckAlarmListCell(int column, std::string_view text) {
    switch (column) {
        case kListId:
            return kCannotEditIdText;
        case kListName:
            return {};
        case kListTempUp:
        case kListTempLow:
        case kListRHUp:
        case kListRHLow:
            return isTypedNumber(text) ? std::string()
                                                                : kCellNotNumberText;
        default:
            return {};
    }
}

}  // namespace vth
