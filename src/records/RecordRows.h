#pragma once

#include <cstdint>
#include <string>

#include "records/RecordTime.h"

namespace vth {

// What a list row keeps of a result row; the cell texts are made from it when a cell is
// shown. A data list holds 24 bytes a row.
enum RecordRowFlag : uint8_t {
    kTempOver = 1,    // CheckLimits called the temperature over
    kRHOver = 2,      // and the humidity
    kShowValues = 4,  // alarm rows: the value columns are filled
    kHandEntry = 8,   // data rows: entered by hand or imported, not collected
};

struct DataRecordRow {
    float temperature = 0.0f;
    float rh = 0.0f;
    RecordTime time;
    uint8_t flags = 0;
    int32_t id = 0;
};
static_assert(sizeof(DataRecordRow) == 24);

struct AlarmRecordRow {
    float temperature = 0.0f;
    float rh = 0.0f;
    RecordTime time;
    uint8_t flags = 0;
    int32_t id = 0;
    std::string event;
    std::string dValue;
};

}  // namespace vth
