// Import of samples from a workbook's rows: the header row, the check of each data row,
// the rows skipped and named, and the texts the operator reads.
#include "records/SampleImport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace vth;

namespace {

using Row = std::vector<std::string>;

const Row kHeader = {"编号", "监测点ID", "监测点名称", "日期", "时间", "温度值", "湿度值"};

Row dataRow(std::string id, std::string date, std::string time, std::string t, std::string h) {
    return {"1", std::move(id), "监测点1", std::move(date), std::move(time), std::move(t),
            std::move(h)};
}

// A sheet of these rows (row 1 first); rows in `unreadable` fail to read.
SheetSource sheetOf(std::vector<Row> rows, std::vector<int> unreadable = {}) {
    auto shared = std::make_shared<std::vector<Row>>(std::move(rows));
    return {static_cast<int>(shared->size()),
            [shared, unreadable](Row& out, int k) {
                for (int u : unreadable)
                    if (u == k)
                        return false;
                if (k < 1 || k > static_cast<int>(shared->size()))
                    return false;
                out = (*shared)[static_cast<std::size_t>(k - 1)];
                return true;
            }};
}

}  // namespace

TEST(SampleImportHeader, OnlyTheSevenHeadersInOrderPass) {
    struct Case {
        const char* what;
        Row row;
        bool accepted;
    };
    Row extra = kHeader;
    extra.push_back("备注");
    Row swapped = kHeader;
    std::swap(swapped[3], swapped[4]);
    Row listHeaders = kHeader;  // the list's own header texts are not the sheet's
    listHeaders[1] = "监测设备ID";
    Row spaced = kHeader;
    spaced[5] = "温度值 ";
    const std::vector<Case> cases = {
        {"exact", kHeader, true},
        {"with a column more", extra, true},
        {"one short", Row(kHeader.begin(), kHeader.end() - 1), false},
        {"empty", {}, false},
        {"date and time swapped", swapped, false},
        {"list headers", listHeaders, false},
        {"trailing space", spaced, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ImportHeaderAccepted(c.row), c.accepted) << c.what;
}

TEST(SampleImportRow, AcceptsTheExportedFormAndNumbersOfTheSheet) {
    struct Case {
        const char* what;
        Row row;
        ImportSample sample;
    };
    const std::vector<Case> cases = {
        {"as the list shows it", dataRow("3", "2016-05-01", "08:30:00", "25.3", "60.1"),
         {3, "2016-05-01 08:30:00", 25.3, 60.1}},
        {"number cells", dataRow("255", "2016-02-29", "23:59:59", "-40", "100"),
         {255, "2016-02-29 23:59:59", -40.0, 100.0}},
        {"integral ID as a decimal", dataRow("7.0", "2016-05-01", "00:00:00", "0", "0"),
         {7, "2016-05-01 00:00:00", 0.0, 0.0}},
        {"spaces around cells", dataRow(" 1 ", " 2016-05-01", "08:30:00 ", " 25.3", "60.1 "),
         {1, "2016-05-01 08:30:00", 25.3, 60.1}},
        {"values kept with one decimal", dataRow("1", "2016-05-01", "08:30:00", "25.34", "60.16"),
         {1, "2016-05-01 08:30:00", 25.3, 60.2}},
        {"outside a node's range is still a number",
         dataRow("1", "2016-05-01", "08:30:00", "300", "-5"),
         {1, "2016-05-01 08:30:00", 300.0, -5.0}},
    };
    for (const Case& c : cases) {
        const auto got = ParseImportRow(c.row);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->id, c.sample.id) << c.what;
        EXPECT_EQ(got->saveTime, c.sample.saveTime) << c.what;
        EXPECT_DOUBLE_EQ(got->temperature, c.sample.temperature) << c.what;
        EXPECT_DOUBLE_EQ(got->humidity, c.sample.humidity) << c.what;
    }
}

TEST(SampleImportRow, RefusesWhatWouldBeStoredAsGarbage) {
    struct Case {
        const char* what;
        Row row;
    };
    const Row good = dataRow("1", "2016-05-01", "08:30:00", "25.3", "60.1");
    Row shortRow(good.begin(), good.end() - 1);
    const std::vector<Case> cases = {
        {"six cells", shortRow},
        {"dashes for the temperature", dataRow("1", "2016-05-01", "08:30:00", "----", "60.1")},
        {"dashes for the humidity", dataRow("1", "2016-05-01", "08:30:00", "25.3", "----")},
        {"empty value", dataRow("1", "2016-05-01", "08:30:00", "", "60.1")},
        {"number and unit", dataRow("1", "2016-05-01", "08:30:00", "25.3℃", "60.1")},
        {"decimal comma", dataRow("1", "2016-05-01", "08:30:00", "25,3", "60.1")},
        {"not a number", dataRow("1", "2016-05-01", "08:30:00", "nan", "60.1")},
        {"infinite", dataRow("1", "2016-05-01", "08:30:00", "25.3", "inf")},
        {"ID 0", dataRow("0", "2016-05-01", "08:30:00", "25.3", "60.1")},
        {"ID 256", dataRow("256", "2016-05-01", "08:30:00", "25.3", "60.1")},
        {"fractional ID", dataRow("1.5", "2016-05-01", "08:30:00", "25.3", "60.1")},
        {"ID as a name", dataRow("一号", "2016-05-01", "08:30:00", "25.3", "60.1")},
        {"empty date", dataRow("1", "", "08:30:00", "25.3", "60.1")},
        {"one-digit month", dataRow("1", "2016-5-01", "08:30:00", "25.3", "60.1")},
        {"slashes", dataRow("1", "2016/05/01", "08:30:00", "25.3", "60.1")},
        {"day the calendar has not", dataRow("1", "2015-02-29", "08:30:00", "25.3", "60.1")},
        {"month 13", dataRow("1", "2016-13-01", "08:30:00", "25.3", "60.1")},
        {"date and time in the date cell",
         dataRow("1", "2016-05-01 08:30:00", "08:30:00", "25.3", "60.1")},
        {"time without seconds", dataRow("1", "2016-05-01", "08:30", "25.3", "60.1")},
        {"one-digit hour", dataRow("1", "2016-05-01", "8:30:00", "25.3", "60.1")},
        {"hour 24", dataRow("1", "2016-05-01", "24:00:00", "25.3", "60.1")},
        {"empty time", dataRow("1", "2016-05-01", "", "25.3", "60.1")},
        {"a day count for a date", dataRow("1", "42491", "08:30:00", "25.3", "60.1")},
    };
    for (const Case& c : cases) EXPECT_FALSE(ParseImportRow(c.row)) << c.what;
}

TEST(SampleImportPlan, KeepsGoodRowsInOrderAndNamesTheFirstFewSkipped) {
    std::vector<Row> rows = {kHeader};
    const Row good = dataRow("1", "2016-05-01", "08:30:00", "25.3", "60.1");
    const Row bad = dataRow("1", "2016-5-1", "08:30:00", "25.3", "60.1");
    // Sheet rows 2..14: bad at 3, 5, 7, 8, 10, 12 (six of them), blank at 4 and 13.
    const std::map<int, const char*> kinds = {{3, "bad"}, {5, "bad"}, {7, "bad"},  {8, "bad"},
                                              {10, "bad"}, {12, "bad"}, {4, "blank"}, {13, "blank"}};
    std::vector<ImportSample> expected;
    for (int k = 2; k <= 14; ++k) {
        const auto kind = kinds.find(k);
        if (kind == kinds.end()) {
            Row r = good;
            r[1] = std::to_string(k);
            rows.push_back(r);
            expected.push_back({k, "2016-05-01 08:30:00", 25.3, 60.1});
        } else if (std::string(kind->second) == "bad") {
            rows.push_back(bad);
        } else {
            rows.push_back(Row(7, " "));
        }
    }
    const ImportPlan plan = PlanImport(sheetOf(rows));
    EXPECT_TRUE(plan.headerOk);
    EXPECT_EQ(plan.samples, expected);
    EXPECT_EQ(plan.skipped, 6);
    EXPECT_EQ(plan.skippedRows, (std::vector<int>{3, 5, 7, 8, 10}));
    EXPECT_EQ(*ImportMessage(plan, ImportOutcome::Done),
              "导入成功！\n跳过 6 行格式错误的数据（第 3、5、7、8、10 行等）");
}

TEST(SampleImportPlan, ARowThatCannotBeReadCountsAsSkipped) {
    const Row good = dataRow("1", "2016-05-01", "08:30:00", "25.3", "60.1");
    const ImportPlan plan = PlanImport(sheetOf({kHeader, good, good, good}, {3}));
    EXPECT_EQ(plan.samples.size(), 2u);
    EXPECT_EQ(plan.skippedRows, std::vector<int>{3});
    EXPECT_EQ(*ImportMessage(plan, ImportOutcome::Done),
              "导入成功！\n跳过 1 行格式错误的数据（第 3 行）");
}

TEST(SampleImportPlan, ARefusedHeaderReadsNoRowAndSaysTheFormatIsWrong) {
    const Row good = dataRow("1", "2016-05-01", "08:30:00", "25.3", "60.1");
    Row swapped = kHeader;
    std::swap(swapped[0], swapped[1]);
    int reads = 0;
    SheetSource counted = sheetOf({swapped, good});
    auto inner = counted.readRow;
    counted.readRow = [&](Row& r, int k) {
        ++reads;
        return inner(r, k);
    };
    struct Case {
        const char* what;
        SheetSource sheet;
    };
    const std::vector<Case> cases = {
        {"other order", counted},
        {"no rows at all", sheetOf({})},
        {"header unreadable", sheetOf({kHeader, good}, {1})},
    };
    for (const Case& c : cases) {
        const ImportPlan plan = PlanImport(c.sheet);
        EXPECT_FALSE(plan.headerOk) << c.what;
        EXPECT_TRUE(plan.samples.empty()) << c.what;
        for (ImportOutcome o : {ImportOutcome::Done, ImportOutcome::Failed})
            EXPECT_EQ(ImportMessage(plan, o), std::optional<std::string>(kImportFormatErrorText))
                << c.what;
    }
    EXPECT_EQ(reads, 1);
}

TEST(SampleImportMessage, EachOutcomeSaysWhatHappened) {
    const ImportPlan clean = PlanImport(
        sheetOf({kHeader, dataRow("1", "2016-05-01", "08:30:00", "25.3", "60.1")}));
    ASSERT_TRUE(clean.headerOk);
    ASSERT_EQ(clean.skipped, 0);
    EXPECT_EQ(ImportMessage(clean, ImportOutcome::Done), std::optional<std::string>("导入成功！"));
    EXPECT_EQ(ImportMessage(clean, ImportOutcome::NoConnection),
              std::optional<std::string>(kImportNoConnectionText));
    EXPECT_EQ(ImportMessage(clean, ImportOutcome::Failed),
              std::optional<std::string>(kImportFailedText));
    EXPECT_EQ(ImportMessage(clean, ImportOutcome::Cancelled), std::nullopt);
}
