#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "db/CAdoConnection.h"
#include "db/MainConnection.h"

namespace vth::test {

// One Alarm_Data row as stored.
struct AlarmDataRow {
    int id;
    std::string saveTime;
    std::string event;
    double temperature;
    double rh;
    std::string dValue;
    bool operator==(const AlarmDataRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const AlarmDataRow& r) {
    return os << r.id << " " << r.saveTime << " " << r.event << " " << r.temperature << "/"
              << r.rh << " [" << r.dValue << "]";
}

// Every Alarm_Data row of a database file in the order written; empty when unreadable.
inline std::vector<AlarmDataRow> readAlarmRows(const std::string& path) {
    CAdoConnection db;
    std::vector<AlarmDataRow> out;
    if (!db.ConnectAccess(path, DbPassword()))
        return out;
    Recordset rs = db.Execute(
        "SELECT ID, SaveTime, Alarm_Event, Temperature, RH, D_Value FROM Alarm_Data ORDER BY rowid");
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext())
        out.push_back({rs.getInt("ID"), rs.get("SaveTime"), rs.get("Alarm_Event"),
                       rs.getFloat("Temperature"), rs.getFloat("RH"), rs.get("D_Value")});
    db.Close();
    return out;
}

}  // namespace vth::test
