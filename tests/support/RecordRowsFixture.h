#pragma once
// Rows for the records pages' tests, written into the main database of the working
// directory in one transaction; and the audit rows read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"

namespace vth::test {

struct Sample {
    int id;
    std::string saveTime;
    double temperature;
    double rh;
};

struct AlarmSample {
    int id;
    std::string saveTime;
    std::string event;
    double temperature;
    double rh;
    std::string dValue;
};

inline void insertSamples(const std::vector<Sample>& rows) {
    DbSession s;
    ASSERT_TRUE(s.ok());
    ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
    for (const Sample& r : rows)
        ASSERT_FALSE(s.db()
                         .Execute(sql::kInsertTHData,
                                  {std::int64_t{r.id}, r.saveTime, r.temperature, r.rh})
                         .isNull());
    ASSERT_FALSE(s.db().Execute(sql::kCommit).isNull());
}

// `count` samples of points 1..points, one time a minute from 2016-06-01, all of a point
// in the same place of the list order. Made by the engine: quick also under sanitizers.
inline void insertManySamples(long count, int points) {
    DbSession s;
    ASSERT_TRUE(s.ok());
    ASSERT_FALSE(s.db()
                     .Execute("INSERT INTO TH_Data (ID, SaveTime, Temperature, RH) "
                              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < ?) SELECT i % ? + 1, strftime('%Y-%m-%d %H:%M:%S', "
                              "1464739200 + (i / ?) * 60, 'unixepoch'), 20.0, 50.0 FROM n",
                              {std::int64_t{count - 1}, std::int64_t{points}, std::int64_t{points}})
                     .isNull());
}

inline void insertAlarms(const std::vector<AlarmSample>& rows) {
    DbSession s;
    ASSERT_TRUE(s.ok());
    ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
    for (const AlarmSample& r : rows)
        ASSERT_FALSE(s.db()
                         .Execute(sql::kInsertAlarmData, {std::int64_t{r.id}, r.saveTime, r.event,
                                                          r.temperature, r.rh, r.dValue})
                         .isNull());
    ASSERT_FALSE(s.db().Execute(sql::kCommit).isNull());
}

inline std::vector<AuditRow> auditRows() {
    DbSession s;
    if (!s.ok())
        return {};
    return ReadAuditRows(s.db(), "0000-00-00 00:00:00", "9999-12-31 23:59:59");
}

// The rows of a table as "ID|SaveTime|Temperature|RH" texts, ordered.
inline std::vector<std::string> tableRows(const char* table) {
    DbSession s;
    std::vector<std::string> out;
    if (!s.ok())
        return out;
    Recordset rs = s.db().Execute(std::string("SELECT ID, SaveTime, Temperature, RH FROM ") +
                                  table + " ORDER BY ID, SaveTime, Temperature, RH");
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext())
        out.push_back(rs.get("ID") + "|" + rs.get("SaveTime") + "|" + rs.get("Temperature") +
                      "|" + rs.get("RH"));
    return out;
}

}  // namespace vth::test
