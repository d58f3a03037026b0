// The records pages' query statements and the checks of their query panels.
#include "records/RecordQuery.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "db/DbStatements.h"

using namespace vth;

namespace {

constexpr const char* kStart = "2016-05-01 08:00:00";
constexpr const char* kEnd = "2016-05-01 09:00:00";

std::vector<int> idsFrom(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

QueryRequest request(int mode, bool allTime, std::vector<int> ids = {}, int pointId = 0) {
    QueryRequest r;
    r.mode = mode;
    r.allTime = allTime;
    r.ids = std::move(ids);
    r.pointId = pointId;
    if (!allTime) {
        r.start = kStart;
        r.end = kEnd;
    }
    return r;
}

std::vector<DbValue> ints(const std::vector<int>& ids) {
    std::vector<DbValue> v;
    for (int id : ids) v.emplace_back(std::int64_t{id});
    return v;
}

std::vector<DbValue> withRange(std::vector<DbValue> v) {
    v.emplace_back(std::string(kStart));
    v.emplace_back(std::string(kEnd));
    return v;
}

std::string severalSql(const char* head, std::size_t n, bool allTime) {
    return std::string(head) + sql::Placeholders(n) +
           (allTime ? sql::kSelectOfPointsTail : sql::kSelectOfPointsInRangeTail);
}

}  // namespace

TEST(RecordQuery, DataStatementsOfEveryModeAndTimeForm) {
    struct Case {
        const char* what;
        QueryRequest request;
        std::string sql;
        std::vector<DbValue> params;
    };
    const std::vector<int> three = {2, 5, 9};
    const std::vector<Case> cases = {
        {"current point, all time", request(kCurrentPoint, true, {}, 7), sql::kSelectTHDataOfPoint,
         ints({7})},
        {"current point, range", request(kCurrentPoint, false, {}, 7),
         sql::kSelectTHDataOfPointInRange, withRange(ints({7}))},
        {"single point, all time", request(kSinglePoint, true, {}, 200), sql::kSelectTHDataOfPoint,
         ints({200})},
        {"single point, range", request(kSinglePoint, false, {}, 200),
         sql::kSelectTHDataOfPointInRange, withRange(ints({200}))},
        {"all 255, all time", request(kSeveralPoints, true, idsFrom(1, 255)), sql::kSelectTHDataAll,
         {}},
        {"all 255, range", request(kSeveralPoints, false, idsFrom(1, 255)),
         sql::kSelectTHDataAllInRange, withRange({})},
        {"254 checked, all time", request(kSeveralPoints, true, idsFrom(2, 255)),
         severalSql(sql::kSelectTHDataOfPointsHead, 254, true), ints(idsFrom(2, 255))},
        {"254 checked, range", request(kSeveralPoints, false, idsFrom(1, 254)),
         severalSql(sql::kSelectTHDataOfPointsHead, 254, false), withRange(ints(idsFrom(1, 254)))},
        {"one checked, range", request(kSeveralPoints, false, {4}),
         sql::kSelectTHDataOfPointInRange, withRange(ints({4}))},
        {"one checked, all time", request(kSeveralPoints, true, {4}),
         severalSql(sql::kSelectTHDataOfPointsHead, 1, true), ints({4})},
        {"three checked, range", request(kSeveralPoints, false, three),
         severalSql(sql::kSelectTHDataOfPointsHead, 3, false), withRange(ints(three))},
    };
    for (const Case& c : cases) {
        const BoundQuery q = BuildDataQuery(c.request);
        EXPECT_EQ(q.sql, c.sql) << c.what;
        EXPECT_EQ(q.params, c.params) << c.what;
    }
}

TEST(RecordQuery, AlarmStatementsBindExactlyTheListedIds) {
    struct Case {
        const char* what;
        QueryRequest request;
        std::string sql;
        std::vector<DbValue> params;
    };
    const std::vector<Case> cases = {
        {"mains alone, all time", request(kAlarmSinglePoint, true, {}, 0),
         sql::kSelectAlarmsOfPoint, ints({0})},
        {"one point, range", request(kAlarmSinglePoint, false, {}, 3),
         sql::kSelectAlarmsOfPointInRange, withRange(ints({3}))},
        {"mains, 1 and 3, all time", request(kAlarmSeveralPoints, true, {0, 1, 3}),
         severalSql(sql::kSelectAlarmsOfPointsHead, 3, true), ints({0, 1, 3})},
        {"mains, 1 and 3, range", request(kAlarmSeveralPoints, false, {0, 1, 3}),
         severalSql(sql::kSelectAlarmsOfPointsHead, 3, false), withRange(ints({0, 1, 3}))},
        // No shortcut for a full list: mains events are ID 0 and must not bring others.
        {"0..255, all time", request(kAlarmSeveralPoints, true, idsFrom(0, 255)),
         severalSql(sql::kSelectAlarmsOfPointsHead, 256, true), ints(idsFrom(0, 255))},
    };
    for (const Case& c : cases) {
        const BoundQuery q = BuildAlarmQuery(c.request);
        EXPECT_EQ(q.sql, c.sql) << c.what;
        EXPECT_EQ(q.params, c.params) << c.what;
    }
}

TEST(RecordQuery, StatementsCarryNoValueInTheirText) {
    QueryRequest r = request(kSeveralPoints, false, {17, 23});
    r.start = "2016-05-01 08:00:00' OR '1'='1";
    for (const BoundQuery& q : {BuildDataQuery(r), BuildAlarmQuery(r)}) {
        EXPECT_EQ(q.sql.find("17"), std::string::npos) << q.sql;
        EXPECT_EQ(q.sql.find("'"), std::string::npos) << q.sql;
        ASSERT_EQ(q.params.size(), 4u);
        EXPECT_EQ(q.params[2], DbValue(r.start));
    }
}

namespace {

QueryPanelInput panel(int mode, const char* start = kStart, const char* end = kEnd) {
    QueryPanelInput in;
    in.mode = mode;
    in.start = start;
    in.end = end;
    in.singleEntry = 0;
    in.currentPointId = 1;
    return in;
}

}  // namespace

TEST(DataQueryPanel, TimeMustEndAfterItsStart) {
    struct Case {
        const char* start;
        const char* end;
        bool allTime;
        bool accepted;
    };
    const Case cases[] = {
        {"2016-05-01 08:00:00", "2016-05-01 08:00:00", false, false},
        {"2016-05-01 08:00:00", "2016-05-01 08:00:01", false, true},
        {"2016-05-02 00:00:00", "2016-05-01 23:59:59", false, false},
        {"2016-05-02 00:00:00", "2016-05-01 23:59:59", true, true},  // times not read
    };
    for (const Case& c : cases) {
        QueryPanelInput in = panel(kCurrentPoint, c.start, c.end);
        in.allTime = c.allTime;
        const QueryPanelCheck check = CheckDataQueryPanel(in);
        EXPECT_EQ(check.request.has_value(), c.accepted) << c.start << " " << c.end;
        if (!c.accepted) {
            EXPECT_EQ(check.message, kQueryTimeOrderText);
            EXPECT_EQ(check.caption, kQueryTimeOrderCaption);
        } else if (c.allTime) {
            EXPECT_TRUE(check.request->start.empty());
            EXPECT_TRUE(check.request->end.empty());
        } else {
            EXPECT_EQ(check.request->start, c.start);
            EXPECT_EQ(check.request->end, c.end);
        }
    }
}

TEST(DataQueryPanel, PointChoiceOfEachMode) {
    QueryPanelInput current = panel(kCurrentPoint);
    current.currentPointId = 42;
    current.singleEntry = 9;  // ignored in this mode
    auto c = CheckDataQueryPanel(current);
    ASSERT_TRUE(c.request);
    EXPECT_EQ(c.request->pointId, 42);

    QueryPanelInput single = panel(kSinglePoint);
    c = CheckDataQueryPanel(single);
    EXPECT_FALSE(c.request);
    EXPECT_EQ(c.message, kQueryNoSingleText);
    EXPECT_EQ(c.caption, kQueryCaption);
    single.singleEntry = 255;
    c = CheckDataQueryPanel(single);
    ASSERT_TRUE(c.request);
    EXPECT_EQ(c.request->pointId, 255);

    QueryPanelInput several = panel(kSeveralPoints);
    several.checked.assign(255, false);
    c = CheckDataQueryPanel(several);
    EXPECT_FALSE(c.request);
    EXPECT_EQ(c.message, kQueryNoCheckedText);
    EXPECT_EQ(c.caption, kQueryCaption);
    several.checked[0] = several.checked[4] = several.checked[254] = true;
    c = CheckDataQueryPanel(several);
    ASSERT_TRUE(c.request);
    EXPECT_EQ(c.request->ids, (std::vector<int>{1, 5, 255}));
    EXPECT_EQ(c.request->mode, kSeveralPoints);
}

TEST(DataQueryPanel, TimeIsCheckedBeforeThePoint) {
    QueryPanelInput in = panel(kSinglePoint, kEnd, kStart);
    EXPECT_EQ(CheckDataQueryPanel(in).message, kQueryTimeOrderText);
}

TEST(AlarmQueryPanel, PointIsCheckedBeforeTheTime) {
    QueryPanelInput in = panel(kAlarmSinglePoint, kEnd, kStart);
    EXPECT_EQ(CheckAlarmQueryPanel(in).message, kQueryNoSingleText);
    in.singleEntry = 1;
    EXPECT_EQ(CheckAlarmQueryPanel(in).message, kQueryTimeOrderText);
}

TEST(AlarmQueryPanel, EntriesAndRowsStandForIdsFromZero) {
    QueryPanelInput single = panel(kAlarmSinglePoint);
    single.singleEntry = 1;  // "市电报警"
    auto c = CheckAlarmQueryPanel(single);
    ASSERT_TRUE(c.request);
    EXPECT_EQ(c.request->pointId, 0);
    single.singleEntry = 3;
    c = CheckAlarmQueryPanel(single);
    ASSERT_TRUE(c.request);
    EXPECT_EQ(c.request->pointId, 2);

    QueryPanelInput several = panel(kAlarmSeveralPoints);
    several.checked = {true, true, false, true};  // PointCount 3, point 2 cleared
    c = CheckAlarmQueryPanel(several);
    ASSERT_TRUE(c.request);
    EXPECT_EQ(c.request->ids, (std::vector<int>{0, 1, 3}));
    several.checked = {false, false, false, false};
    c = CheckAlarmQueryPanel(several);
    EXPECT_FALSE(c.request);
    EXPECT_EQ(c.message, kQueryNoCheckedText);
    EXPECT_EQ(c.caption, kQueryCaption);
}

TEST(QueryPanelTimes, DataFromTodaysMidnightAlarmFromThirtyDaysBack) {
    std::tm noon{};
    noon.tm_year = 2016 - 1900;
    noon.tm_mon = 4;
    noon.tm_mday = 1;
    noon.tm_hour = 13;
    noon.tm_min = 14;
    noon.tm_sec = 15;
    noon.tm_isdst = -1;
    const std::time_t now = std::mktime(&noon);

    const PanelTimes data = DataPanelTimes(now);
    EXPECT_EQ(data.end, now);
    std::tm start{};
    localtime_r(&data.start, &start);
    EXPECT_EQ(start.tm_mday, 1);
    EXPECT_EQ(start.tm_mon, 4);
    EXPECT_EQ(start.tm_hour, 0);
    EXPECT_EQ(start.tm_min, 0);
    EXPECT_EQ(start.tm_sec, 0);

    const PanelTimes alarm = AlarmPanelTimes(now);
    EXPECT_EQ(alarm.end, now);
    EXPECT_EQ(now - alarm.start, 30 * 24 * 3600);
}

TEST(QuerySelectors, EntriesOfBothPages) {
    const auto data = DataSelectorEntries();
    ASSERT_EQ(data.size(), 256u);
    EXPECT_EQ(data[0], "请选择监测点");
    EXPECT_EQ(data[1], "设备ID-1");
    EXPECT_EQ(data[255], "设备ID-255");

    const auto alarm = AlarmSelectorEntries({"库房'A'", "监测点2"});
    EXPECT_EQ(alarm, (std::vector<std::string>{"请选择监测点", "市电报警", "库房'A'", "监测点2"}));
}
