#include "records/CellEditCheck.h"

#include <cstdlib>

#include "db/DbValue.h"
#include "records/RecordFormat.h"

namespace vth {

namespace {

// Digits with at most one "." and one "-": the characters the original check let pass.
bool onlyNumberCharacters(std::string_view text) {
    int points = 0;
    int minus = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (c == '-')
            ++minus;
        else if (c < '0' || c > '9')
            return false;
    }
    return points <= 1 && minus <= 1;
}

// Of those, the ones that are a number: "-" only in front, a digit somewhere. "-", "."
// and "1-2" passed the original check and then broke its statement.
bool isNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    if (text.find('-') != std::string_view::npos)
        return false;
    return text.find_first_of("0123456789") != std::string_view::npos;
}

}  // namespace

CellEditCheck CheckCellEdit(int column, std::string_view text) {
    if (column != kTemperatureColumn && column != kHumidityColumn)
        return {std::nullopt, kEditColumnText};
    if (!onlyNumberCharacters(text) || !isNumber(text))
        return {std::nullopt, kEditNotNumberText};
    double value = OneDecimal(std::strtod(std::string(text).c_str(), nullptr));
    if (value == 0.0)
        value = 0.0;  // "-0" is stored and shown as 0.0
    if (column == kTemperatureColumn && (value < -40.0 || value > 125.0))
        return {std::nullopt, kEditTempRangeText};
    if (column == kHumidityColumn && (value < 0.0 || value > 100.0))
        return {std::nullopt, kEditRHRangeText};
    return {value, {}};
}

}  // namespace vth
