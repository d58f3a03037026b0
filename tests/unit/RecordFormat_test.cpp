// List rows of the records pages: time texts, value texts, names and limit colours.
#include "records/RecordFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "records/RecordTime.h"

using namespace vth;

TEST(RecordTime, ParsesStoredTimesAndRefusesOthers) {
    struct Case {
        const char* text;
        std::optional<std::string> parsed;  // as SaveTimeOf gives it back
    };
    const Case cases[] = {
        {"2016-05-01 08:30:00", "2016-05-01 08:30:00"},
        {"2016-5-1 8:30:05", "2016-05-01 08:30:05"},
        {"2016/05/01 08:30", "2016-05-01 08:30:00"},
        {"2016-05-01T23:59:59", "2016-05-01 23:59:59"},
        {"2016-05-01", "2016-05-01 00:00:00"},
        {"2016-02-29 00:00:00", "2016-02-29 00:00:00"},
        {"2015-02-29 00:00:00", std::nullopt},
        {"1900-02-29 00:00:00", std::nullopt},
        {"2000-02-29 12:00:00", "2000-02-29 12:00:00"},
        {"2016-04-31 00:00:00", std::nullopt},
        {"2016-05-01 24:00:00", std::nullopt},
        {"2016-05-01 08:60:00", std::nullopt},
        {"2016-05-01 08:30:00.5", std::nullopt},
        {"2016-05-01 08:30:00 ", std::nullopt},
        {"2016-13-01", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto t = ParseSaveTime(c.text);
        ASSERT_EQ(t.has_value(), c.parsed.has_value()) << c.text;
        if (t) {
            EXPECT_EQ(SaveTimeOf(*t), *c.parsed) << c.text;
            EXPECT_EQ(DateText(*t) + " " + TimeText(*t), *c.parsed);
        }
    }
}

TEST(RecordTime, OrderIsTimeOrder) {
    const auto a = *ParseSaveTime("2016-05-01 23:59:59");
    const auto b = *ParseSaveTime("2016-05-02 00:00:00");
    const auto c = *ParseSaveTime("2017-01-01 00:00:00");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_FALSE(RecordTime{}.valid());
}

TEST(RecordFormat, ValuesOutsideWhatANodeMeasuresShowDashes) {
    struct Case {
        float value;
        const char* temperature;
        const char* humidity;
    };
    const Case cases[] = {
        {125.0f, "125.0", "----"}, {125.1f, "----", "----"}, {-40.0f, "-40.0", "----"},
        {-40.1f, "----", "----"},  {100.0f, "100.0", "100.0"}, {100.1f, "100.1", "----"},
        {0.0f, "0.0", "0.0"},      {-0.1f, "-0.1", "----"},    {25.3f, "25.3", "25.3"},
        {-100.0f, "----", "----"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemperatureCellText(c.value), c.temperature) << c.value;
        EXPECT_EQ(HumidityCellText(c.value), c.humidity) << c.value;
    }
}

namespace {

PointSnapshot limitsOfPoint3() {
    PointSnapshot s;
    MonitorPoint& p = s.point(3);
    p.Name = "冷库'3号'";
    p.TempWarnUp = 35.0f;
    p.TempWarnLow = 10.0f;
    p.RHWarnUp = 80.0f;
    p.RHWarnLow = 20.0f;
    return s;
}

}  // namespace

TEST(RecordFormat, AValueEqualToALimitIsOver) {
    const PointSnapshot s = limitsOfPoint3();
    struct Case {
        float t, h;
        CellColour temp, rh;
    };
    const Case cases[] = {
        {35.0f, 50.0f, CellColour::Over, CellColour::Inside},
        {10.0f, 80.0f, CellColour::Over, CellColour::Over},
        {34.9f, 79.9f, CellColour::Inside, CellColour::Inside},
        {10.1f, 20.1f, CellColour::Inside, CellColour::Inside},
        {20.0f, 20.0f, CellColour::Inside, CellColour::Over},
        {-100.0f, -100.0f, CellColour::Over, CellColour::Over},
    };
    for (const Case& c : cases) {
        DataRecordRow row;
        row.id = 3;
        row.temperature = c.t;
        row.rh = c.h;
        row.flags = s.overFlags(3, c.t, c.h);
        EXPECT_EQ(DataCellColour(row, kTemperatureColumn), c.temp) << c.t;
        EXPECT_EQ(DataCellColour(row, kHumidityColumn), c.rh) << c.h;
        for (int column = 0; column < kTemperatureColumn; ++column)
            EXPECT_EQ(DataCellColour(row, column), CellColour::Default);
    }
    // No point, no judgement.
    EXPECT_EQ(s.overFlags(0, 500.0f, 500.0f), 0);
    EXPECT_EQ(s.overFlags(256, 500.0f, 500.0f), 0);
}

TEST(RecordFormat, DataRowCells) {
    const PointSnapshot s = limitsOfPoint3();
    DataRecordRow row;
    row.id = 3;
    row.time = *ParseSaveTime("2016-05-01 08:30:05");
    row.temperature = 125.1f;
    row.rh = 60.05f;
    const char* expected[] = {"12", "3", "冷库'3号'", "2016-05-01", "08:30:05", "----", "60.0"};
    for (int c = 0; c < kDataColumnCount; ++c)
        EXPECT_EQ(DataCellText(row, 11, c, s), expected[c]) << c;

    row.id = 300;  // imported from outside: no such point
    row.time = RecordTime{};
    EXPECT_EQ(DataCellText(row, 0, 1, s), "300");
    EXPECT_EQ(DataCellText(row, 0, 2, s), "");
    EXPECT_EQ(DataCellText(row, 0, 3, s), "");
    EXPECT_EQ(DataCellText(row, 0, 4, s), "");
}

TEST(RecordFormat, AlarmRowsShowValuesOnlyForAPointsAlarm) {
    const PointSnapshot s = limitsOfPoint3();
    struct Case {
        int id;
        const char* event;
        bool values;
    };
    const Case cases[] = {
        {0, "市电断电报警", false},
        {3, "温度报警解除", false},
        {3, "湿度报警解除", false},
        {3, "温度上限报警", true},
    };
    for (const Case& c : cases) {
        AlarmRecordRow row;
        row.id = c.id;
        row.event = c.event;
        row.time = *ParseSaveTime("2016-05-01 08:30:05");
        row.temperature = 130.0f;
        row.rh = 50.0f;
        row.dValue = "95.0/Normal";
        if (c.values)
            row.flags = static_cast<uint8_t>(kShowValues | s.overFlags(3, 130.0f, 50.0f));
        EXPECT_EQ(AlarmCellText(row, 0, 0, s), "1");
        EXPECT_EQ(AlarmCellText(row, 0, 1, s), c.id == 0 ? "市电状态监测" : "冷库'3号'");
        EXPECT_EQ(AlarmCellText(row, 0, 2, s), "2016-05-01");
        EXPECT_EQ(AlarmCellText(row, 0, 3, s), "08:30:05");
        EXPECT_EQ(AlarmCellText(row, 0, 4, s), c.event);
        // No "----" range here: 130.0 shows as it is.
        EXPECT_EQ(AlarmCellText(row, 0, 5, s), c.values ? "130.0" : "") << c.event;
        EXPECT_EQ(AlarmCellText(row, 0, 6, s), c.values ? "50.0" : "") << c.event;
        EXPECT_EQ(AlarmCellText(row, 0, 7, s), c.values ? "95.0/Normal" : "") << c.event;
        EXPECT_EQ(AlarmCellColour(row, 5), c.values ? CellColour::Over : CellColour::Default);
        EXPECT_EQ(AlarmCellColour(row, 6), c.values ? CellColour::Inside : CellColour::Default);
        EXPECT_EQ(AlarmCellColour(row, 7), CellColour::Default);
    }
}
