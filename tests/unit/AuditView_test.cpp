// What the audit viewer lists and exports: cells, the query range, the text file.
#include "audit/AuditView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Gbk.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

AuditRow sampleRow() {
    AuditRow r;
    r.seq = 12;
    r.time = "2016-05-01 08:30:00";
    r.account = "高级管理员";
    r.station = "coldstore-2";
    r.entry.userLevel = 2;
    r.entry.action = audit::kEditRecord;
    r.entry.pointId = 3;
    r.entry.saveTime = "2016-05-01 08:00:00";
    r.entry.oldValue = "25.3/60.1";
    r.entry.newValue = "25.4/60.1";
    r.entry.rowCount = 1;
    r.prevHash = std::string(64, '0');
    r.hash = std::string(64, 'a');
    return r;
}

std::time_t localTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(AuditView, CellsShowTheRowInColumnOrder) {
    EXPECT_EQ(AuditRowCells(sampleRow()),
              (std::array<std::string, kAuditColumnCount>{
                  "12", "2016-05-01 08:30:00", "高级管理员", "coldstore-2", "修改数据", "3",
                  "2016-05-01 08:00:00", "25.3/60.1", "25.4/60.1", "1", std::string(64, 'a')}));
    EXPECT_EQ(AuditCell(sampleRow(), kAuditColumnCount), "");
}

TEST(AuditView, CellsOfRowsWithoutAPointOrWithBreaksInTheirTexts) {
    AuditRow r = sampleRow();
    r.entry.pointId = 0;
    r.entry.saveTime.clear();
    r.entry.oldValue = "a\tb";
    r.entry.newValue = "c\r\nd\n";
    r.entry.rowCount = 0;
    r.station.clear();  // written before stations were named
    const auto cells = AuditRowCells(r);
    EXPECT_EQ(cells[3], "");
    EXPECT_EQ(cells[5], "");
    EXPECT_EQ(cells[6], "");
    EXPECT_EQ(cells[7], "a b");
    EXPECT_EQ(cells[8], "c  d ");
    EXPECT_EQ(cells[9], "0");
}

TEST(AuditView, ExportTextIsTitlesThenOneTabSeparatedCrlfLinePerRow) {
    AuditRow second = sampleRow();
    second.seq = 13;
    second.entry.newValue = "x\ty";
    const std::string text = AuditExportText({sampleRow(), second});
    const std::string titles =
        "序号\t时间\t用户\t工作站\t操作\t监测点ID\t记录时间\t原值\t新值\t记录数\t校验值\r\n";
    const std::string first =
        "12\t2016-05-01 08:30:00\t高级管理员\tcoldstore-2\t修改数据\t3\t2016-05-01 08:00:00\t"
        "25.3/60.1\t25.4/60.1\t1\t" +
        std::string(64, 'a') + "\r\n";
    const std::string next =
        "13\t2016-05-01 08:30:00\t高级管理员\tcoldstore-2\t修改数据\t3\t2016-05-01 08:00:00\t"
        "25.3/60.1\tx y\t1\t" +
        std::string(64, 'a') + "\r\n";
    EXPECT_EQ(text, titles + first + next);
    EXPECT_EQ(AuditExportText({}), titles);
}

TEST(AuditView, ExportFileIsGbkWithUnmappableCharactersAsQuestionMarks) {
    test::TempDir dir;
    AuditRow r = sampleRow();
    r.entry.oldValue = "冷库😀1号";  // a name with a character GBK has no place for
    ASSERT_TRUE(WriteAuditExport((dir / "audit.txt").string(), {r}));
    const std::string bytes = dir.read("audit.txt");
    AuditRow shown = r;
    shown.entry.oldValue = "冷库?1号";
    EXPECT_EQ(bytes, utf8ToGbk(AuditExportText({shown})).value());
    EXPECT_EQ(gbkToUtf8(bytes).value(), AuditExportText({shown}));
}

TEST(AuditView, ExportToAPlaceThatCannotBeWrittenFails) {
    test::TempDir dir;
    EXPECT_FALSE(WriteAuditExport((dir / "missing/folder/audit.txt").string(), {sampleRow()}));
    EXPECT_FALSE(WriteAuditExport(dir.path().string(), {sampleRow()}));
}

TEST(AuditView, DefaultRangeRunsFromThirtyDaysBackToTheEndOfToday) {
    struct Case {
        std::time_t now;
        AuditRange range;
    };
    const std::vector<Case> cases = {
        {localTime(2016, 5, 31, 10, 15), {"2016-05-01 00:00:00", "2016-05-31 23:59:59"}},
        {localTime(2016, 3, 15, 0, 0), {"2016-02-14 00:00:00", "2016-03-15 23:59:59"}},
        {localTime(2017, 1, 10, 23, 59), {"2016-12-11 00:00:00", "2017-01-10 23:59:59"}},
    };
    for (const Case& c : cases) {
        const AuditRange r = DefaultAuditRange(c.now);
        EXPECT_EQ(r.from, c.range.from);
        EXPECT_EQ(r.to, c.range.to);
        EXPECT_TRUE(CheckAuditRange(r).empty());
    }
}

TEST(AuditView, RangeWhoseStartIsAfterItsEndIsRefused) {
    struct Case {
        AuditRange range;
        bool refused;
    };
    const std::vector<Case> cases = {
        {{"2016-05-01 00:00:00", "2016-05-01 00:00:00"}, false},
        {{"2016-05-01 00:00:00", "2016-05-01 00:00:01"}, false},
        {{"2016-05-01 00:00:01", "2016-05-01 00:00:00"}, true},
        {{"2017-01-01 00:00:00", "2016-12-31 23:59:59"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAuditRange(c.range), c.refused ? kAuditRangeOrderText : "")
            << c.range.from << " " << c.range.to;
}

}  // namespace
