// Samples imported from real workbook files into a real database file: what comes in,
// what is refused, the hand-entry mark and the audit row, and all-or-nothing storing.
#include "records/SampleImport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "records/ImportWorkbook.h"
#include "records/PointSnapshot.h"
#include "records/RecordExport.h"
#include "records/RecordFormat.h"
#include "support/ForeignWriteLock.h"
#include "support/RecordRowsFixture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/TestWorkbook.h"

using namespace vth;

namespace {

constexpr std::time_t kNow = 1462070000;  // 2016-05-01, local

using Rows = std::vector<std::vector<std::string>>;

std::vector<std::string> header() {
    return {kImportHeaders.begin(), kImportHeaders.end()};
}

class SampleImportDb : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        m_auditBefore = test::auditRows().size();
    }
    void TearDown() override {
        MainConnection().Close();
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    std::vector<AuditRow> newAuditRows() {
        auto rows = test::auditRows();
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(m_auditBefore));
        return rows;
    }

    // Every TH_Data row with its mark, as "ID|SaveTime|Temperature|RH|EntrySource".
    static std::vector<std::string> markedRows() {
        DbSession s;
        std::vector<std::string> out;
        if (!s.ok())
            return out;
        Recordset rs = s.db().Execute(
            "SELECT ID, SaveTime, Temperature, RH, EntrySource FROM TH_Data "
            "ORDER BY ID, SaveTime, Temperature, RH");
        for (; !rs.isNull() && !rs.isEOF(); rs.moveNext())
            out.push_back(rs.get("ID") + "|" + rs.get("SaveTime") + "|" + rs.get("Temperature") +
                          "|" + rs.get("RH") + "|" + rs.get("EntrySource"));
        return out;
    }

    std::string writeSheet(const std::string& file, Rows rows, std::set<int> numbers = {},
                           const std::string& sheet = kImportSheetName) {
        const std::string path = (dir / file).string();
        EXPECT_TRUE(test::writeTestWorkbook(path, {{sheet, std::move(rows), std::move(numbers)}}));
        return path;
    }

    static ImportOutcome store(const std::vector<ImportSample>& samples) {
        JobProgress progress;
        return StoreImport(samples, "samples.xlsx", 2, kNow, progress);
    }

    test::TempDir dir{true};
    std::size_t m_auditBefore = 0;
};

const std::vector<ImportSample> kThree = {
    {1, "2016-05-01 08:00:00", 25.3, 60.1},
    {1, "2016-05-01 08:30:00", 26.0, 61.0},
    {2, "2016-05-01 08:30:00", -5.5, 0.0},
};

}  // namespace

TEST_F(SampleImportDb, StoresTheSamplesMarkedByHandWithOneAuditRow) {
    test::insertSamples({{1, "2016-05-01 07:00:00", 20.0, 50.0}});
    JobProgress progress;
    EXPECT_EQ(StoreImport(kThree, "/data/六月.xlsx", 2, kNow, progress), ImportOutcome::Done);
    EXPECT_EQ(progress.done(), 3);
    EXPECT_EQ(markedRows(), (std::vector<std::string>{
                                "1|2016-05-01 07:00:00|20.0|50.0|",
                                "1|2016-05-01 08:00:00|25.3|60.1|手工录入",
                                "1|2016-05-01 08:30:00|26.0|61.0|手工录入",
                                "2|2016-05-01 08:30:00|-5.5|0.0|手工录入"}));
    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].entry.action, audit::kImport);
    EXPECT_EQ(audit[0].entry.userLevel, 2);
    EXPECT_EQ(audit[0].entry.newValue, "/data/六月.xlsx");
    EXPECT_EQ(audit[0].entry.rowCount, 3);
}

TEST_F(SampleImportDb, AFailureOrACancelStoresNothingAndWritesNoAuditRow) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool cancel;
        ImportOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"the last row refused by the file",
         [] {
             ASSERT_TRUE(test::execOn("./THDataBase.mdb",
                                      "CREATE TRIGGER refuse BEFORE INSERT ON TH_Data WHEN "
                                      "NEW.ID = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
         },
         false, ImportOutcome::Failed},
        {"cancelled", [] {}, true, ImportOutcome::Cancelled},
        {"no database", [] { std::filesystem::remove("./THDataBase.mdb"); }, false,
         ImportOutcome::NoConnection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir own{true};
        test::makeInstalledDatabase();
        const auto before = test::auditRows().size();
        c.arrange();
        JobProgress progress;
        if (c.cancel)
            progress.cancel();
        EXPECT_EQ(StoreImport(kThree, "a.xlsx", 2, kNow, progress), c.outcome);
        MainConnection().Close();
        CloseIdleDbHandles();
        if (c.outcome != ImportOutcome::NoConnection) {
            EXPECT_TRUE(test::tableRows("TH_Data").empty());
            EXPECT_EQ(test::auditRows().size(), before);
        }
        MainConnection().Close();
        CloseIdleDbHandles();
    }
}

TEST_F(SampleImportDb, AFileLockedByAnotherProgramStoresNothing) {
    CloseIdleDbHandles();
    test::ForeignWriteLock lock("./THDataBase.mdb");
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(store(kThree), ImportOutcome::Failed);
    MainConnection().Close();
    CloseIdleDbHandles();
    EXPECT_TRUE(test::tableRows("TH_Data").empty());
}

// What the data page's list shows, written as the export writes it, comes back as the
// same rows; the cells the list dashes are not numbers and stay out.
TEST_F(SampleImportDb, AnExportedWorkbookImportsBackToTheSameRows) {
    PointSnapshot points;
    points.point(1).Name = "一号库房";
    points.point(200).Name = "冷库'A'";
    struct Listed {
        int id;
        RecordTime time;
        float t, h;
    };
    const std::vector<Listed> listed = {
        {1, {2016, 5, 1, 0, 0, 1}, 25.3f, 60.1f},
        {1, {2016, 5, 1, 8, 30, 0}, -40.0f, 100.0f},
        {1, {2016, 5, 1, 9, 0, 0}, 130.0f, 50.0f},  // shown as "----"
        {200, {2016, 12, 31, 23, 59, 59}, 0.0f, 0.0f},
        {200, {2017, 1, 1, 0, 0, 1}, 21.5f, -1.0f},  // shown as "----"
    };
    Rows sheet = {header()};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        DataRecordRow r;
        r.id = listed[i].id;
        r.time = listed[i].time;
        r.temperature = listed[i].t;
        r.rh = listed[i].h;
        std::vector<std::string> cells;
        for (int c = 0; c < kDataColumnCount; ++c) cells.push_back(DataCellText(r, i, c, points));
        sheet.push_back(cells);
    }
    ASSERT_EQ(sheet[3][5], kNoValueText);
    const std::string path = writeSheet("20160501083000.xlsx", sheet);

    const ImportPlan plan = ReadImportWorkbook(path);
    ASSERT_TRUE(plan.headerOk);
    EXPECT_EQ(plan.skippedRows, (std::vector<int>{4, 6}));
    EXPECT_EQ(store(plan.samples), ImportOutcome::Done);
    EXPECT_EQ(test::tableRows("TH_Data"),
              (std::vector<std::string>{"1|2016-05-01 00:00:01|25.3|60.1",
                                        "1|2016-05-01 08:30:00|-40.0|100.0",
                                        "200|2016-12-31 23:59:59|0.0|0.0"}));
    EXPECT_EQ(*ImportMessage(plan, ImportOutcome::Done),
              "导入成功！\n跳过 2 行格式错误的数据（第 4、6 行）");
}

// The same through the data page's own sheet export, its mark column included.
TEST_F(SampleImportDb, ThePagesSheetExportImportsBackToTheSameRows) {
    auto points = std::make_shared<PointSnapshot>();
    points->point(3).Name = "三号";
    auto rows = std::make_shared<std::vector<DataRecordRow>>();
    auto add = [&](int id, RecordTime t, float temperature, float rh, uint8_t flags) {
        DataRecordRow r;
        r.id = id;
        r.time = t;
        r.temperature = temperature;
        r.rh = rh;
        r.flags = flags;
        rows->push_back(r);
    };
    add(3, {2016, 5, 1, 8, 0, 0}, 25.3f, 60.1f, 0);
    add(3, {2016, 5, 1, 8, 30, 0}, -12.5f, 99.9f, kHandEntry);
    add(3, {2016, 5, 1, 9, 0, 0}, -41.0f, 50.0f, 0);  // dashed in the list
    const std::string path = (dir / "export.xlsx").string();
    JobProgress progress;
    const ExportResult written =
        ExportSheet(DataExportList(rows, points), DataExportPage(), path, progress);
    ASSERT_EQ(written.status, ExportStatus::Written) << written.error;

    const ImportPlan plan = ReadImportWorkbook(path);
    ASSERT_TRUE(plan.headerOk);
    EXPECT_EQ(plan.skippedRows, std::vector<int>{4});
    EXPECT_EQ(store(plan.samples), ImportOutcome::Done);
    EXPECT_EQ(markedRows(), (std::vector<std::string>{"3|2016-05-01 08:00:00|25.3|60.1|手工录入",
                                                      "3|2016-05-01 08:30:00|-12.5|99.9|手工录入"}));
}

TEST_F(SampleImportDb, NumberCellsOfAHandMadeWorkbookImport) {
    const std::string path =
        writeSheet("hand.xlsx",
                   {header(), {"1", "7", "x", "2016-05-01", "08:30:00", "25.3", "60"},
                    {"2", "8", "y", "2016-05-01", "09:00:00", "-3.26", "45.5"}},
                   {0, 1, 5, 6});
    const ImportPlan plan = ReadImportWorkbook(path);
    ASSERT_TRUE(plan.headerOk);
    EXPECT_EQ(plan.skipped, 0);
    EXPECT_EQ(plan.samples, (std::vector<ImportSample>{{7, "2016-05-01 08:30:00", 25.3, 60.0},
                                                       {8, "2016-05-01 09:00:00", -3.3, 45.5}}));
}

TEST_F(SampleImportDb, ABadDateRowIsSkippedAndNamedTheOthersStored) {
    const std::string path = writeSheet(
        "dates.xlsx", {header(),
                       {"1", "1", "a", "2016-05-01", "08:00:00", "20.0", "50.0"},
                       {"2", "1", "a", "2016-05-32", "08:30:00", "21.0", "51.0"},
                       {"3", "1", "a", "2016-05-01", "09:00:00", "22.0", "52.0"},
                       {"4", "1", "a", "01/05/2016", "09:30:00", "23.0", "53.0"}});
    const ImportPlan plan = ReadImportWorkbook(path);
    ASSERT_TRUE(plan.headerOk);
    EXPECT_EQ(plan.skippedRows, (std::vector<int>{3, 5}));
    EXPECT_EQ(store(plan.samples), ImportOutcome::Done);
    EXPECT_EQ(test::tableRows("TH_Data"),
              (std::vector<std::string>{"1|2016-05-01 08:00:00|20.0|50.0",
                                        "1|2016-05-01 09:00:00|22.0|52.0"}));
}

TEST_F(SampleImportDb, AWorkbookWithoutTheRightHeaderRowIsRefused) {
    const std::vector<std::string> row = {"1", "1", "a", "2016-05-01", "08:00:00", "20.0", "50.0"};
    auto swapped = header();
    std::swap(swapped[5], swapped[6]);
    auto shortHeader = header();
    shortHeader.pop_back();
    struct Case {
        const char* what;
        std::function<std::string()> make;
    };
    const std::vector<Case> cases = {
        {"other order", [&] { return writeSheet("order.xlsx", {swapped, row}); }},
        {"short", [&] { return writeSheet("short.xlsx", {shortHeader, row}); }},
        {"header below a title row",
         [&] { return writeSheet("title.xlsx", {{"历史数据"}, header(), row}); }},
        {"another sheet name",
         [&] { return writeSheet("sheet.xlsx", {header(), row}, {}, "Sheet1"); }},
        {"empty sheet", [&] { return writeSheet("empty.xlsx", {}); }},
        {"not a workbook",
         [&] {
             dir.write("text.xlsx", "编号\t监测点ID\r\n");
             return (dir / "text.xlsx").string();
         }},
        {"missing file", [&] { return (dir / "none.xlsx").string(); }},
    };
    for (const Case& c : cases) {
        const ImportPlan plan = ReadImportWorkbook(c.make());
        EXPECT_FALSE(plan.headerOk) << c.what;
        EXPECT_TRUE(plan.samples.empty()) << c.what;
        EXPECT_EQ(ImportMessage(plan, ImportOutcome::Done),
                  std::optional<std::string>(kImportFormatErrorText))
            << c.what;
    }
}

// A legacy workbook as Excel 97-2003 wrote them (made by xlwt): number, date and time
// cells come in as the list would show them.
TEST_F(SampleImportDb, ALegacyXlsWorkbookImports) {
    dir.write("make.py", R"(
import datetime, sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('历史数据')
for c, h in enumerate(['编号', '监测点ID', '监测点名称', '日期', '时间', '温度值', '湿度值']):
    sheet.write(0, c, h)
date = xlwt.easyxf(num_format_str='YYYY-MM-DD')
clock = xlwt.easyxf(num_format_str='hh:mm:ss')
sheet.write(1, 0, 1)
sheet.write(1, 1, 3)
sheet.write(1, 2, '冷库一号')
sheet.write(1, 3, datetime.date(2026, 12, 1), date)
sheet.write(1, 4, datetime.time(8, 30, 5), clock)
sheet.write(1, 5, 25.3)
sheet.write(1, 6, 60.1)
for c, v in enumerate(['2', '4', 'b', '2026-12-01', '09:00:00', '----', '50.0']):
    sheet.write(2, c, v)
for c, v in enumerate(['3', '4', 'b', '2026-12-02', '09:00:00', '-1.5', '50.0']):
    sheet.write(3, c, v)
book.save(sys.argv[1])
)");
    const std::string cmd = "/usr/bin/python3 " + (dir / "make.py").string() + " " +
                            (dir / "old.xls").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "python3-xlwt is installed by scripts/deps.sh";
    const ImportPlan plan = ReadImportWorkbook((dir / "old.xls").string());
    ASSERT_TRUE(plan.headerOk);
    EXPECT_EQ(plan.skippedRows, std::vector<int>{3});
    EXPECT_EQ(plan.samples, (std::vector<ImportSample>{{3, "2026-12-01 08:30:05", 25.3, 60.1},
                                                       {4, "2026-12-02 09:00:00", -1.5, 50.0}}));
    EXPECT_EQ(store(plan.samples), ImportOutcome::Done);
    EXPECT_EQ(test::tableRows("TH_Data"),
              (std::vector<std::string>{"3|2026-12-01 08:30:05|25.3|60.1",
                                        "4|2026-12-02 09:00:00|-1.5|50.0"}));
}
