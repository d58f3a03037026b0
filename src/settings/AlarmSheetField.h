#pragma once

namespace vth {

// The three pages of the alarm settings sheet, in tab order.
enum class AlarmPage { Limits = 0, Basic = 1, Sms = 2 };

// An input of the alarm settings sheet that a check refused, so the page can put the
// cursor there.
enum class AlarmSheetField {
    None,
    TempUp,
    TempLow,
    RHUp,
    RHLow,
    RecordHours,
    RecordMinutes,
    RecordSeconds,
    BuiltInSound,
    ChosenPath,
    RepeatMinutes,
    RepeatCount,
    SmsPort,
};

}  // namespace vth
