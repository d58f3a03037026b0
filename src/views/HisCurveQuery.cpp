#include "views/HisCurveQuery.h"

#include "db/DbStatements.h"
#include "views/SaveTimeReader.h"

namespace vth {

HisCurveStatement MakeHisCurveStatement(const HisCurveRequest& r) {
    if (r.allTime)
        return {sql::kSelectCurveOfPoint, {std::int64_t{r.pointId}}};
    return {sql::kSelectCurveOfPointInRange,
            {std::int64_t{r.pointId}, SaveTimeText(r.start), SaveTimeText(r.end)}};
}

bool ReadHisCurveRows(CAdoConnection& db, const HisCurveStatement& statement,
                      const std::atomic<bool>& stop, std::vector<HisChartLineData>& rows) {
    SaveTimeReader reader;
    int timeColumn = -1;
    int tempColumn = -1;
    int rhColumn = -1;
    return db.ExecuteEach(statement.sql, statement.params, [&](const RowView& row) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        if (timeColumn < 0) {
            timeColumn = row.indexOf("SaveTime");
            tempColumn = row.indexOf("Temperature");
            rhColumn = row.indexOf("RH");
            if (timeColumn < 0 || tempColumn < 0 || rhColumn < 0)
                return false;
        }
        const std::optional<int64_t> t = reader.curveSeconds(row.text(timeColumn));
        if (!t)
            return true;
        rows.push_back({static_cast<int32_t>(*t), static_cast<float>(row.number(tempColumn)),
                        static_cast<float>(row.number(rhColumn))});
        return true;
    });
}

int HisCurvePointNumber(int entry, int curPointIndex) {
    return entry < 1 ? curPointIndex + 1 : entry;
}

CurvePeriod TodayUntilNow(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return {std::mktime(&local), now};
}

}  // namespace vth
