#include "records/CellEditCheck.h"

#include <cstdlib>

#include "common/TypedNumber.h"
#include "db/DbValue.h"
#include "records/RecordFormat.h"

namespace vth {

CellEditCheck CheckCellEdit(int column, std::string_view text) {
    if (column != kTemperatureColumn && column != kHumidityColumn)
        return {std::nullopt, kEditColumnText};
    if (!isTypedNumber(text))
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
