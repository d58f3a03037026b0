#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "settings/AlarmSheetField.h"

namespace vth {

// A whole-number input of the alarm settings sheet and where its value goes.
struct AlarmSheetInteger {
    const std::string& text;
    int32_t& value;
    AlarmSheetField field;
};

// Stores each input's value in order up to the first text that is no whole number an
// int32 holds, and names that input; None when every one took its value.
AlarmSheetField ParseAlarmSheetIntegers(std::initializer_list<AlarmSheetInteger> inputs);

}  // namespace vth
