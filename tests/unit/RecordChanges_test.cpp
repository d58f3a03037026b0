// What the records lists do around a change: which rows a range takes out, which point a
// row's name stands for, which message follows.
#include "records/RecordChanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vth;

namespace {

DataRecordRow dataRow(int id, const char* time) {
    DataRecordRow r;
    r.id = id;
    r.time = ParseSaveTime(time).value_or(RecordTime{});
    return r;
}

DeleteRange rangeOf(const char* start, const char* end, bool all, int id = 0,
                    std::string name = {}) {
    DeleteRange r;
    r.range = {start, end};
    r.allPoints = all;
    r.pointId = id;
    r.pointName = std::move(name);
    return r;
}

}  // namespace

TEST(RecordListRanges, DataRowsOfOnePointInsideTheRangeBothEndsIncluded) {
    const std::vector<DataRecordRow> rows = {
        dataRow(1, "2016-05-01 07:59:59"),  // 0: before
        dataRow(1, "2016-05-01 08:00:00"),  // 1: start
        dataRow(1, "2016-05-01 08:30:00"),  // 2
        dataRow(1, "2016-05-01 09:00:00"),  // 3: end
        dataRow(1, "2016-05-01 09:00:01"),  // 4: after
        dataRow(2, "2016-05-01 08:30:00"),  // 5: other point
        dataRow(1, "not a time"),           // 6
        dataRow(1, "2016-05-01 08:45:00"),  // 7
    };
    const DeleteRange one = rangeOf("2016-05-01 08:00:00", "2016-05-01 09:00:00", false, 1);
    EXPECT_EQ(DataRowsInRange(rows, one), (RowRuns{{7, 7}, {1, 3}}));
    const DeleteRange all = rangeOf("2016-05-01 08:00:00", "2016-05-01 09:00:00", true, 1);
    EXPECT_EQ(DataRowsInRange(rows, all), (RowRuns{{7, 7}, {5, 5}, {1, 3}}));
    EXPECT_TRUE(DataRowsInRange(rows, rangeOf("bad", "2016-05-01 09:00:00", true)).empty());
    EXPECT_TRUE(DataRowsInRange({}, all).empty());
}

TEST(RecordListRanges, AlarmRowsMatchByTheNameTheyShow) {
    PointSnapshot s;
    s.point(1).Name = "甲";
    s.point(2).Name = "乙";
    std::vector<AlarmRecordRow> rows(4);
    const int ids[] = {0, 1, 2, 1};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].id = ids[i];
        rows[i].time = *ParseSaveTime("2016-05-01 08:30:00");
    }
    const auto mains = rangeOf("2016-05-01 08:00:00", "2016-05-01 09:00:00", false, 99,
                               "市电状态监测");
    EXPECT_EQ(AlarmRowsInRange(rows, mains, s), (RowRuns{{0, 0}}));
    const auto first = rangeOf("2016-05-01 08:00:00", "2016-05-01 09:00:00", false, 2, "甲");
    EXPECT_EQ(AlarmRowsInRange(rows, first, s), (RowRuns{{3, 3}, {1, 1}}));
}

TEST(RecordListNames, FirstOfTheFiftyFirstPointsWithThatName) {
    PointTable t;
    for (int i = 0; i < kMaxPoints; ++i) t[static_cast<std::size_t>(i)].Name = "点" + std::to_string(i + 1);
    t[6].Name = "共用";
    t[11].Name = "共用";
    t[60].Name = "高号";
    EXPECT_EQ(PointIdByName(t, "共用"), 7);
    EXPECT_EQ(PointIdByName(t, "点50"), 50);
    EXPECT_EQ(PointIdByName(t, "点51"), 0);
    EXPECT_EQ(PointIdByName(t, "高号"), 0);
    EXPECT_EQ(PointIdByName(t, "市电状态监测"), 0);
}

TEST(RecordChangeTexts, MessagesAfterEachOutcome) {
    EXPECT_FALSE(RangeDeleteMessage(RecordTable::Data, ChangeOutcome::Done));
    EXPECT_EQ(*RangeDeleteMessage(RecordTable::Data, ChangeOutcome::NoConnection),
              "删除时间段历史值时连接数据库错误!");
    EXPECT_EQ(*RangeDeleteMessage(RecordTable::Data, ChangeOutcome::Failed),
              "删除时间段历史值时时错误");
    EXPECT_EQ(*RangeDeleteMessage(RecordTable::Alarm, ChangeOutcome::NoConnection),
              "删除时间段报警记录时连接数据库错误!");
    EXPECT_EQ(*RangeDeleteMessage(RecordTable::Alarm, ChangeOutcome::Failed),
              "删除时间段报警记录时时错误");
    EXPECT_FALSE(ClearMessage(ChangeOutcome::Done));
    EXPECT_EQ(*ClearMessage(ChangeOutcome::NoConnection), "清空数据库时连接数据库错误!");
    EXPECT_EQ(*ClearMessage(ChangeOutcome::Failed), "清空数据库时错误");

    for (ChangeOutcome o : {ChangeOutcome::Done, ChangeOutcome::NoConnection, ChangeOutcome::Failed}) {
        EXPECT_EQ(RangeDeleteTrimsList(RecordTable::Data, o), o == ChangeOutcome::Done);
        EXPECT_EQ(RangeDeleteTrimsList(RecordTable::Alarm, o), o == ChangeOutcome::Done);
    }

    struct Case {
        RecordTable table;
        bool several;
        QueryOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {RecordTable::Data, false, QueryOutcome::NoConnection, "单ID历史记录查询连接数据库错误!"},
        {RecordTable::Data, false, QueryOutcome::StatementFailed, "单ID时间段历史记录查询错误"},
        {RecordTable::Data, true, QueryOutcome::NoConnection, "多ID历史记录查询连接数据库错误!"},
        {RecordTable::Data, true, QueryOutcome::StatementFailed, "多ID时间段历史记录查询错误"},
        {RecordTable::Alarm, false, QueryOutcome::NoConnection, "单ID报警记录查询连接数据库错误!"},
        {RecordTable::Alarm, false, QueryOutcome::StatementFailed, "单ID时间段报警记录查询错误"},
        {RecordTable::Alarm, true, QueryOutcome::NoConnection, "多ID报警记录查询连接数据库错误!"},
        {RecordTable::Alarm, true, QueryOutcome::StatementFailed, "多ID时间段报警记录查询错误"},
        {RecordTable::Data, true, QueryOutcome::Complete, ""},
        {RecordTable::Alarm, false, QueryOutcome::Cancelled, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QueryFailureText(c.table, c.several, c.outcome), c.text);
}
