// What the four shift statements do to a point's rows, and the amounts the edits accept.
#include "settings/ValueShift.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vth;

namespace {

ShiftCell num(double v) { return {ShiftCell::Kind::Number, v, {}}; }
ShiftCell none() { return {ShiftCell::Kind::Null, 0.0, {}}; }
ShiftCell text(const char* t, double prefixValue) { return {ShiftCell::Kind::Text, prefixValue, t}; }

ShiftSample row(int id, const char* time, ShiftCell t, ShiftCell h) { return {id, time, t, h}; }

TEST(ValueShift, StatementsRunInOrderOnEveryRowAtOrBeyondALimit) {
    struct Case {
        const char* what;
        ShiftLimits limits;  // id, tempUp, tempLow, rhUp, rhLow
        ShiftAmounts amounts;
        ShiftSample sample;
        std::array<int64_t, 4> matched;
        const char* after;  // nullptr: unchanged
    };
    const Case cases[] = {
        {"low temperature raised", {1, 35.0, 10.0, 90.0, 20.0}, {5.0, 0.0},
         row(1, "t", num(8.0), num(50.0)), {1, 0, 0, 0}, "13.0/50.0"},
        {"temperature at the upper limit lowered", {1, 35.0, 10.0, 90.0, 20.0}, {5.0, 0.0},
         row(1, "t", num(35.0), num(50.0)), {0, 0, 1, 0}, "30.0/50.0"},
        {"temperature at the lower limit raised", {1, 35.0, 10.0, 90.0, 20.0}, {5.0, 0.0},
         row(1, "t", num(10.0), num(50.0)), {1, 0, 0, 0}, "15.0/50.0"},
        {"inside the limits stays", {1, 35.0, 10.0, 90.0, 20.0}, {5.0, 3.0},
         row(1, "t", num(20.0), num(50.0)), {0, 0, 0, 0}, nullptr},
        {"narrow limits: raised and lowered back", {1, 12.0, 10.0, 90.0, 20.0}, {5.0, 0.0},
         row(1, "t", num(9.0), num(50.0)), {1, 0, 1, 0}, nullptr},
        {"humidity both ways in one row", {1, 35.0, 10.0, 90.0, 20.0}, {0.0, 2.5},
         row(1, "t", num(20.0), num(95.0)), {0, 0, 0, 1}, "20.0/92.5"},
        {"both values out", {1, 35.0, 10.0, 90.0, 20.0}, {1.5, 2.5},
         row(1, "t", num(-5.0), num(10.0)), {1, 1, 0, 0}, "-3.5/12.5"},
        {"zero amounts change nothing", {1, 35.0, 10.0, 90.0, 20.0}, {0.0, 0.0},
         row(1, "t", num(40.0), num(5.0)), {0, 1, 1, 0}, nullptr},
        {"amounts count with one decimal", {1, 35.0, 10.0, 90.0, 20.0}, {0.04, 0.06},
         row(1, "t", num(36.0), num(10.0)), {0, 1, 1, 0}, "36.0/10.1"},
        {"no temperature stays none", {1, 35.0, 10.0, 90.0, 20.0}, {5.0, 5.0},
         row(1, "t", none(), num(95.0)), {0, 0, 0, 1}, "/90.0"},
        {"text above every number is lowered from its prefix", {1, 35.0, 10.0, 90.0, 20.0},
         {5.0, 0.0}, row(1, "t", text("12x", 12.0), num(50.0)), {0, 0, 1, 0}, "7.0/50.0"},
        {"another point's row is not this point's", {2, 35.0, 10.0, 90.0, 20.0}, {5.0, 5.0},
         row(1, "t", num(8.0), num(95.0)), {0, 0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShiftEffect e = ModelShift(c.limits, c.amounts, {c.sample});
        EXPECT_EQ(e.matched, c.matched);
        if (!c.after) {
            EXPECT_TRUE(e.changes.empty());
            continue;
        }
        ASSERT_EQ(e.changes.size(), 1u);
        EXPECT_EQ(e.changes[0].id, c.sample.id);
        EXPECT_EQ(e.changes[0].saveTime, c.sample.saveTime);
        EXPECT_EQ(e.changes[0].newValue, c.after);
    }
}

TEST(ValueShift, ChangesNameOldAndNewValuesOfEachRow) {
    const ShiftLimits l{3, 30.0, 0.0, 80.0, 30.0};
    const std::vector<ShiftSample> rows = {
        row(3, "2024-05-01 10:00:00", num(31.2), num(60.0)),
        row(3, "2024-05-01 10:30:00", num(25.0), num(60.0)),
        row(3, "2024-05-01 11:00:00", num(25.0), num(29.9)),
    };
    const ShiftEffect e = ModelShift(l, {1.0, 5.0}, rows);
    ASSERT_EQ(e.changes.size(), 2u);
    EXPECT_EQ(e.changes[0].saveTime, "2024-05-01 10:00:00");
    EXPECT_EQ(e.changes[0].oldValue, "31.2/60.0");
    EXPECT_EQ(e.changes[0].newValue, "30.2/60.0");
    EXPECT_EQ(e.changes[1].saveTime, "2024-05-01 11:00:00");
    EXPECT_EQ(e.changes[1].oldValue, "25.0/29.9");
    EXPECT_EQ(e.changes[1].newValue, "25.0/34.9");
}

TEST(ValueShift, LimitsComeFromTheFirstFiftyRecordsWithOneDecimal) {
    PointTable points;
    points[0].TempWarnUp = 35.0f;
    points[0].TempWarnLow = 10.0f;
    points[49].RHWarnUp = 25.3f;  // a float a little above 25.3
    points[50].TempWarnUp = -1.0f;
    const std::vector<ShiftLimits> limits = ShiftLimitsOf(points);
    ASSERT_EQ(limits.size(), 50u);
    EXPECT_EQ(limits.front().id, 1);
    EXPECT_EQ(limits.front().tempUp, 35.0);
    EXPECT_EQ(limits.front().tempLow, 10.0);
    EXPECT_EQ(limits.back().id, 50);
    EXPECT_EQ(limits.back().rhUp, 25.3);
}

TEST(ValueShift, AmountsAreUnsignedNumbersTheNodeCouldHold) {
    struct Case {
        const char* typed;
        std::optional<double> value;
        const char* message;
    };
    const Case cases[] = {
        {"5", 5.0, ""},
        {"0", 0.0, ""},
        {" 2.5 ", 2.5, ""},
        {"+1", 1.0, ""},
        {"3276.7", 3276.7, ""},
        {"", std::nullopt, "请输入一个数字。"},
        {"abc", std::nullopt, "请输入一个数字。"},
        {"1e3", std::nullopt, "请输入一个数字。"},
        {"inf", std::nullopt, "请输入一个数字。"},
        {"-1", std::nullopt, "替换值超出范围(0～3276.7)！"},
        {"3276.8", std::nullopt, "替换值超出范围(0～3276.7)！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const ShiftAmountParse p = ParseShiftAmount(c.typed);
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.message, c.message);
    }
}

TEST(ValueShift, OnlyFailuresLeaveAMessage) {
    EXPECT_EQ(ShiftMessage(ShiftOutcome::NoConnection), "替换连接数据库错误!");
    EXPECT_EQ(ShiftMessage(ShiftOutcome::Failed), "替换值时错误");
    EXPECT_EQ(ShiftMessage(ShiftOutcome::ChangedMeanwhile), "数据已发生变化，请重新查找并替换！");
    EXPECT_FALSE(ShiftMessage(ShiftOutcome::Done));
    EXPECT_FALSE(ShiftMessage(ShiftOutcome::Cancelled));
    EXPECT_EQ(ShiftQuestionText(1234), "将替换 1234 条超值数据，是否继续？");
}

}  // namespace
