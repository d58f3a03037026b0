#include "settings/AlarmSheetInteger.h"

#include "settings/SettingsText.h"

namespace vth {

AlarmSheetField ParseAlarmSheetIntegers(std::initializer_list<AlarmSheetInteger> inputs) {
    for (const AlarmSheetInteger& n : inputs) {
        const auto value = ParseSettingInt32(n.text);
        if (!value)
            return n.field;
        n.value = *value;
    }
    return AlarmSheetField::None;
}

}  // namespace vth
