#include "records/RecordQuery.h"

#include "db/DbStatements.h"
#include "link/PointTable.h"

namespace vth {

namespace {

BoundQuery severalPoints(const char* head, const QueryRequest& r) {
    BoundQuery q;
    q.sql = std::string(head) + sql::Placeholders(r.ids.size()) +
            (r.allTime ? sql::kSelectOfPointsTail : sql::kSelectOfPointsInRangeTail);
    for (int id : r.ids) q.params.emplace_back(std::int64_t{id});
    if (!r.allTime) {
        q.params.emplace_back(r.start);
        q.params.emplace_back(r.end);
    }
    return q;
}

BoundQuery onePoint(const char* allTime, const char* inRange, const QueryRequest& r,
                    int id) {
    if (r.allTime)
        return {allTime, {std::int64_t{id}}};
    return {inRange, {std::int64_t{id}, r.start, r.end}};
}

std::optional<std::string> timeRefusal(const QueryPanelInput& in) {
    if (!in.allTime && !(in.end > in.start))
        return kQueryTimeOrderText;
    return std::nullopt;
}

QueryPanelCheck refused(const char* text, const char* caption) {
    return {std::nullopt, text, caption};
}

QueryRequest requestOf(const QueryPanelInput& in) {
    QueryRequest r;
    r.mode = in.mode;
    r.allTime = in.allTime;
    if (!in.allTime) {
        r.start = in.start;
        r.end = in.end;
    }
    return r;
}

}  // namespace

BoundQuery BuildDataQuery(const QueryRequest& r) {
    if (r.mode != kSeveralPoints)
        return onePoint(sql::kSelectTHDataOfPoint, sql::kSelectTHDataOfPointInRange, r,
                        r.pointId);
    if (r.ids.size() == static_cast<std::size_t>(kMaxPoints)) {
        if (r.allTime)
            return {sql::kSelectTHDataAll, {}};
        return {sql::kSelectTHDataAllInRange, {r.start, r.end}};
    }
    if (r.ids.size() == 1 && !r.allTime)
        return onePoint(sql::kSelectTHDataOfPoint, sql::kSelectTHDataOfPointInRange, r,
                        r.ids.front());
    return severalPoints(sql::kSelectTHDataOfPointsHead, r);
}

BoundQuery BuildAlarmQuery(const QueryRequest& r) {
    if (r.mode == kAlarmSinglePoint)
        return onePoint(sql::kSelectAlarmsOfPoint, sql::kSelectAlarmsOfPointInRange, r,
                        r.pointId);
    return severalPoints(sql::kSelectAlarmsOfPointsHead, r);
}

QueryPanelCheck CheckDataQueryPanel(const QueryPanelInput& in) {
    if (timeRefusal(in))
        return refused(kQueryTimeOrderText, kQueryTimeOrderCaption);
    QueryRequest r = requestOf(in);
    if (in.mode == kCurrentPoint) {
        r.pointId = in.currentPointId;
    } else if (in.mode == kSinglePoint) {
        if (in.singleEntry <= 0)
            return refused(kQueryNoSingleText, kQueryCaption);
        r.pointId = in.singleEntry;
    } else {
        for (std::size_t n = 0; n < in.checked.size() && n < kMaxPoints; ++n)
            if (in.checked[n])
                r.ids.push_back(static_cast<int>(n) + 1);
        if (r.ids.empty())
            return refused(kQueryNoCheckedText, kQueryCaption);
    }
    return {r, {}, {}};
}

QueryPanelCheck CheckAlarmQueryPanel(const QueryPanelInput& in) {
    QueryRequest r = requestOf(in);
    if (in.mode == kAlarmSinglePoint) {
        if (in.singleEntry <= 0)
            return refused(kQueryNoSingleText, kQueryCaption);
        r.pointId = in.singleEntry - 1;
    } else {
        for (std::size_t n = 0; n < in.checked.size(); ++n)
            if (in.checked[n])
                r.ids.push_back(static_cast<int>(n));
        if (r.ids.empty())
            return refused(kQueryNoCheckedText, kQueryCaption);
    }
    if (timeRefusal(in))
        return refused(kQueryTimeOrderText, kQueryTimeOrderCaption);
    return {r, {}, {}};
}

PanelTimes DataPanelTimes(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return {std::mktime(&local), now};
}

PanelTimes AlarmPanelTimes(std::time_t now) {
    return {now - 30 * 24 * 3600, now};
}

std::vector<std::string> DataSelectorEntries() {
    std::vector<std::string> entries{kSelectorPromptText};
    for (int n = 1; n <= kMaxPoints; ++n) entries.push_back("设备ID-" + std::to_string(n));
    return entries;
}

std::vector<std::string> AlarmSelectorEntries(const std::vector<std::string>& names) {
    std::vector<std::string> entries{kSelectorPromptText, kMainsSelectorText};
    entries.insert(entries.end(), names.begin(), names.end());
    return entries;
}

}  // namespace vth
