#pragma once

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

#include "db/CAdoConnection.h"
#include "db/DbValue.h"
#include "views/HisChartLineData.h"

namespace vth {

inline constexpr const char* kHisCurveConnectError = "单ID历史记录查询连接数据库错误!";
inline constexpr const char* kHisCurveQueryError = "单ID时间段历史记录查询错误";
inline constexpr const char* kHisCurvePeriodError =
    "请选择正确的查询时间!\n结束时间必须大于开始时间!";
inline constexpr const char* kHisCurvePeriodCaption = "注意";

// What the query button hands to the query thread.
struct HisCurveRequest {
    int pointId = 0;  // the bound point's Id; 0 or less queries nothing
    bool allTime = false;
    std::time_t start = 0;  // both bounds inclusive; ignored for all time
    std::time_t end = 0;
};

struct HisCurveStatement {
    std::string sql;
    std::vector<DbValue> params;
    bool operator==(const HisCurveStatement&) const = default;
};

// One point's rows, all time or in the period, in time order, with bound values.
HisCurveStatement MakeHisCurveStatement(const HisCurveRequest& request);

// Runs the statement and collects its rows; a SaveTime that is no time is skipped. False
// when the statement failed. Setting `stop` ends the reading early (not a failure).
bool ReadHisCurveRows(CAdoConnection& db, const HisCurveStatement& statement,
                      const std::atomic<bool>& stop, std::vector<HisChartLineData>& rows);

// The point number of selector entry `entry` (entry k is point k); the first entry
// ("当前设备ID") and no selection stand for the point whose node last identified itself.
int HisCurvePointNumber(int entry, int curPointIndex);

// The period is usable when it ends after it starts.
inline bool HisCurvePeriodValid(std::time_t start, std::time_t end) {
    return end > start;
}

struct CurvePeriod {
    std::time_t start = 0;
    std::time_t end = 0;
    bool operator==(const CurvePeriod&) const = default;
};

// Preset at every slide-out of the panel: today 00:00:00 to now.
CurvePeriod TodayUntilNow(std::time_t now);

}  // namespace vth
