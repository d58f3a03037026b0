#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace vth {

// One Alarm_Data row of the live alarms. Communication events carry no values: their
// temperature and humidity are stored as 0 and their D_Value as "", like mains events.
struct AlarmRow {
    int pointId = 0;
    std::time_t time = 0;
    std::string event;
    bool hasValues = true;
    float temperature = 0.0f;
    float humidity = 0.0f;
    std::string deviation;
};

// The rows into the main database in one transaction (all or none); false when they
// are not there afterwards.
bool SaveAlarmRowsMain(const std::vector<AlarmRow>& rows);
// Same for the backup file, quietly: a missing or locked backup is the caller's to
// report, once.
bool SaveAlarmRowsBackup(const std::vector<AlarmRow>& rows);

}  // namespace vth
