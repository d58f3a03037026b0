#include "records/RecordExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Gbk.h"
#include "records/CExcelSheet.h"
#include "records/ImportWorkbook.h"
#include "records/RecordFormat.h"
#include "records/WorkbookFile.h"
#include "support/GbkBytes.h"
#include "support/LocalTime.h"
#include "support/TempDir.h"

using namespace vth;
using vth::test::gbk;
using vth::test::TempDir;

namespace {

using Row = std::vector<std::string>;

// A small list as a page would hand it over: cells by row and column, some rows by hand.
ExportList listOf(const Row& headers, const std::vector<Row>& rows,
                  std::vector<bool> byHand = {}) {
    ExportList list;
    list.headers = headers;
    list.rows = rows.size();
    list.cell = [rows](std::size_t r, int c) { return rows[r][static_cast<std::size_t>(c)]; };
    if (!byHand.empty())
        list.handEntry = [byHand](std::size_t r) { return bool(byHand[r]); };
    return list;
}

const Row kListHeaders(kDataHeaders.begin(), kDataHeaders.end());

const std::vector<Row> kTwoRows = {
    {"1", "3", "冷库一号", "2026-12-01", "08:30:00", "25.3", "60.1"},
    {"2*", "3", "冷库一号", "2026-12-01", "08:31:00", "----", "0.0"},
};

class RecordExportTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    TempDir m_dir;
    JobProgress m_progress;
};

}  // namespace

TEST(RecordExportNames, DefaultNameIsTheLocalTimeToTheSecond) {
    EXPECT_EQ(DefaultExportName(test::local(2016, 5, 1, 8, 30, 0)), "20160501083000");
    EXPECT_EQ(DefaultExportName(test::local(2026, 12, 31, 23, 59, 59)), "20261231235959");
}

TEST(RecordExportNames, KindFollowsTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        ExportFormat format;
        const char* sheetPath;
    };
    for (const Case& c : {Case{"/a/20160501083000.txt", ExportFormat::Text, "/a/20160501083000.txt"},
                          Case{"R.TXT", ExportFormat::Text, "R.TXT"},
                          Case{"book.xlsx", ExportFormat::Sheet, "book.xlsx"},
                          Case{"book.xls", ExportFormat::Sheet, "book.xlsx"},
                          Case{"BOOK.XLS", ExportFormat::Sheet, "BOOK.xlsx"},
                          Case{"r.Pdf", ExportFormat::Pdf, "r.Pdf"},
                          Case{"r.doc", ExportFormat::None, "r.doc"},
                          Case{"noext", ExportFormat::None, "noext"},
                          Case{"dir.pdf/noext", ExportFormat::None, "dir.pdf/noext"},
                          Case{"r.pdf.bak", ExportFormat::None, "r.pdf.bak"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExportFormatOf(c.path), c.format);
        EXPECT_EQ(SheetExportPath(c.path), c.sheetPath);
    }
}

TEST(RecordExportNames, OnlyLevelTwoMayWriteTextAndWorkbooks) {
    auto filters = [](int level) {
        std::vector<std::string> out;
        for (const auto& t : ExportFileTypes(level)) out.push_back(t.filter + "|" + t.extension);
        return out;
    };
    const std::vector<std::string> pdfOnly = {"Pdf Files(*.pdf)|pdf"};
    EXPECT_EQ(filters(0), pdfOnly);
    EXPECT_EQ(filters(1), pdfOnly);
    EXPECT_EQ(filters(2), (std::vector<std::string>{"Text Files (*.txt)|txt",
                                                    "WorkSheet Files (*.xlsx)|xlsx",
                                                    "Pdf Files (*.pdf)|pdf"}));
    EXPECT_EQ(ExportSavedText("/home/a/b.pdf"), "导出文件保存于/home/a/b.pdf!");
}

TEST(RecordExportPdfLayout, BaselinesAndPagesFollowThePageConstants) {
    const ExportPage& data = DataExportPage();
    const ExportPage& alarm = AlarmExportPage();
    struct Case {
        const ExportPage* page;
        std::size_t row;
        double baseline;
    };
    for (const Case& c : {Case{&data, 0, 767}, Case{&data, 54, 65}, Case{&data, 55, 767},
                          Case{&data, 56, 754}, Case{&alarm, 0, 778}, Case{&alarm, 59, 70},
                          Case{&alarm, 60, 778}}) {
        SCOPED_TRACE(testing::Message() << c.page->sheetName << " row " << c.row);
        EXPECT_DOUBLE_EQ(PdfRowBaseline(*c.page, c.row), c.baseline);
    }
    EXPECT_EQ(PdfPageCount(data, 0), 1);
    EXPECT_EQ(PdfPageCount(data, 55), 1);
    EXPECT_EQ(PdfPageCount(data, 56), 2);
    EXPECT_EQ(PdfPageCount(alarm, 120), 2);
    EXPECT_EQ(PdfPageCount(alarm, 121), 3);
    // The footnote stays below the last row and on the page.
    for (const ExportPage* p : {&data, &alarm}) {
        EXPECT_LT(PdfFootnoteBaseline(*p), PdfRowBaseline(*p, p->rowsPerPage - 1));
        EXPECT_GT(PdfFootnoteBaseline(*p), 0);
        EXPECT_EQ(p->pdfX.size(), p->pdfHeaders.size());
        EXPECT_EQ(p->sheetHeaders.size(), p->pdfHeaders.size());
    }
}

TEST(RecordExportLists, PageListsGiveTheListsCellsAndMarkHandEntries) {
    auto points = std::make_shared<PointSnapshot>();
    points->point(3).Name = "冷库一号";
    DataRecordRow collected{25.3f, 60.1f, *ParseSaveTime("2026-12-01 08:30:00"), 0, 3};
    DataRecordRow byHand{126.0f, 0.0f, *ParseSaveTime("2026-12-01 08:31:00"), kHandEntry, 3};
    const ExportList list = DataExportList(
        std::make_shared<const std::vector<DataRecordRow>>(std::vector{collected, byHand}), points);
    ASSERT_EQ(list.rows, 2u);
    EXPECT_EQ(list.headers, kListHeaders);
    std::vector<Row> cells;
    for (std::size_t r = 0; r < list.rows; ++r)
        cells.push_back(ExportedCells(list, DataExportPage(), r));
    EXPECT_EQ(cells, (std::vector<Row>{
                         {"1", "3", "冷库一号", "2026-12-01", "08:30:00", "25.3", "60.1", ""},
                         {"2*", "3", "冷库一号", "2026-12-01", "08:31:00", "----", "0.0", "手工录入"}}));

    AlarmRecordRow mains;
    mains.time = *ParseSaveTime("2026-12-01 09:00:00");
    mains.event = "市电断开";
    const ExportList alarms = AlarmExportList(
        std::make_shared<const std::vector<AlarmRecordRow>>(std::vector{mains}), points);
    EXPECT_EQ(alarms.headers.size(), 8u);
    EXPECT_FALSE(alarms.handEntry);
    EXPECT_EQ(ExportedCells(alarms, AlarmExportPage(), 0),
              (Row{"1", "市电状态监测", "2026-12-01", "09:00:00", "市电断开", "", "", ""}));
}

TEST_F(RecordExportTest, TextIsGbkWithATabAfterEveryCellAndCrlf) {
    const auto result =
        ExportText(listOf(kListHeaders, kTwoRows, {false, true}), DataExportPage(), path("r.txt"),
                   m_progress);
    ASSERT_EQ(result.status, ExportStatus::Written) << result.error;
    EXPECT_EQ(result.rows, 2u);
    const std::string expected =
        gbk("编号\t监测设备ID\t监测设备名称\t日期\t时间\t温度值\t湿度值\t来源\t\r\n"
            "1\t3\t冷库一号\t2026-12-01\t08:30:00\t25.3\t60.1\t\t\r\n"
            "2*\t3\t冷库一号\t2026-12-01\t08:31:00\t----\t0.0\t手工录入\t\r\n");
    EXPECT_EQ(m_dir.read("r.txt"), expected);
    EXPECT_EQ(entries(), std::vector<std::string>{"r.txt"});
}

TEST_F(RecordExportTest, TextOfAnEmptyAlarmListIsItsHeaderLine) {
    const Row headers(kAlarmHeaders.begin(), kAlarmHeaders.end());
    m_dir.write("r.txt", "older and longer content that must go entirely\r\n");
    const auto result = ExportText(listOf(headers, {}), AlarmExportPage(), path("r.txt"), m_progress);
    ASSERT_EQ(result.status, ExportStatus::Written);
    EXPECT_EQ(m_dir.read("r.txt"),
              gbk("编号\t监测点名称\t日期\t时间\t事件\t温度值\t湿度值\t温/湿差值\t\r\n"));
}

TEST_F(RecordExportTest, TextWithoutAGbkFormKeepsTheRestOfTheCell) {
    const auto result = ExportText(listOf({"名称"}, {{"库•A"}}), AlarmExportPage(), path("r.txt"),
                                   m_progress);
    ASSERT_EQ(result.status, ExportStatus::Written);
    EXPECT_EQ(m_dir.read("r.txt"), gbk("名称\t\r\n库") + "?A\t\r\n");
}

// A stop asked for half-way, and one asked before the first row: nothing under the name,
// an older file as it was, no temporary file left.
TEST_F(RecordExportTest, CancelledExportsLeaveNoFileAndTheOldOneAlone) {
    std::vector<Row> many(3000, kTwoRows[0]);
    m_dir.write("old.txt", "old");
    m_dir.write("old.xlsx", "old");
    for (std::size_t stopAt : {std::size_t{0}, std::size_t{1000}}) {
        for (const std::string name : {"new.txt", "new.xlsx", "old.txt", "old.xlsx"}) {
            SCOPED_TRACE(testing::Message() << name << " stop at " << stopAt);
            JobProgress progress;
            ExportList list = listOf(kListHeaders, many);
            auto cell = list.cell;
            list.cell = [&, cell](std::size_t r, int c) {
                if (r == stopAt)
                    progress.cancel();
                return cell(r, c);
            };
            const auto result = name.ends_with(".txt")
                                    ? ExportText(list, DataExportPage(), path(name), progress)
                                    : ExportSheet(list, DataExportPage(), path(name), progress);
            EXPECT_EQ(result.status, ExportStatus::Cancelled);
            if (name.starts_with("old")) {
                EXPECT_EQ(m_dir.read(name), "old");
            } else {
                EXPECT_FALSE(std::filesystem::exists(path(name)));
            }
        }
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"old.txt", "old.xlsx"}));
}

TEST_F(RecordExportTest, AFolderThatIsNotThereFailsWithoutAFile) {
    for (const std::string name : {"none/r.txt", "none/r.xlsx"}) {
        SCOPED_TRACE(name);
        const auto result = name.ends_with(".txt")
                                ? ExportText(listOf(kListHeaders, kTwoRows), DataExportPage(),
                                             path(name), m_progress)
                                : ExportSheet(listOf(kListHeaders, kTwoRows), DataExportPage(),
                                              path(name), m_progress);
        EXPECT_EQ(result.status, ExportStatus::Failed);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(RecordExportTest, WorkbookHoldsThePagesSheetWithTextCellsAndKeepsTheOldOne) {
    const std::vector<WorkbookSheet> before = {{"其他", {{"x"}}},
                                               {"历史数据", {{"编号"}, {"old"}}}};
    {
        std::vector<SheetToWrite> out;
        for (const auto& s : before) out.push_back({s.name, nullptr, &s.rows});
        std::string error;
        ASSERT_TRUE(WriteWorkbook(path("r.xlsx"), out, error)) << error;
    }
    // A hand-typed ".xls" is written as the ".xlsx" beside it.
    for (const std::string name : {"r.xlsx", "new.xls"}) {
        SCOPED_TRACE(name);
        const auto result = ExportSheet(listOf(kListHeaders, kTwoRows, {false, true}),
                                        DataExportPage(), path(name), m_progress);
        ASSERT_EQ(result.status, ExportStatus::Written) << result.error;
        const std::string written = name == "new.xls" ? path("new.xlsx") : path(name);
        EXPECT_EQ(result.path, written);
        std::string error;
        const auto book = ReadWorkbook(written, error);
        ASSERT_TRUE(book) << error;
        std::vector<std::string> names;
        for (const auto& s : *book) names.push_back(s.name);
        SheetGrid sheet;
        for (const auto& s : *book)
            if (s.name == "历史数据")
                sheet = s.rows;
        EXPECT_EQ(sheet, (SheetGrid{
                             {"编号", "监测点ID", "监测点名称", "日期", "时间", "温度值", "湿度值", "来源"},
                             {"1", "3", "冷库一号", "2026-12-01", "08:30:00", "25.3", "60.1"},
                             {"2*", "3", "冷库一号", "2026-12-01", "08:31:00", "----", "0.0", "手工录入"}}));
        if (name == "r.xlsx") {
            EXPECT_EQ(names, (std::vector<std::string>{"其他", "历史数据", "CSpreadSheetBackup"}));
            EXPECT_EQ(book->back().rows, (SheetGrid{{"编号"}, {"old"}}));
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"历史数据"});
        }
    }
    EXPECT_FALSE(std::filesystem::exists(path("new.xls")));
}

TEST_F(RecordExportTest, AlarmWorkbookUsesItsOwnSheetAndHeaders) {
    const Row headers(kAlarmHeaders.begin(), kAlarmHeaders.end());
    const Row row = {"1", "冷库一号", "2026-12-01", "09:00:00", "温度上限报警", "30.1", "50.0", "1.1"};
    const auto result = ExportSheet(listOf(headers, {row}), AlarmExportPage(), path("a.xlsx"), m_progress);
    ASSERT_EQ(result.status, ExportStatus::Written) << result.error;
    CExcelSheet sheet(path("a.xlsx"), "报警记录", false);
    ASSERT_TRUE(sheet.SheetExisted());
    Row header, first;
    ASSERT_TRUE(sheet.ReadRow(header, 1));
    ASSERT_TRUE(sheet.ReadRow(first, 2));
    EXPECT_EQ(header, (Row{"ID", "监测点", "日期", "时间", "事件", "温度值", "湿度值", "温/湿差值"}));
    EXPECT_EQ(first, row);
}

// What the data page exports, the data page's import reads back: every row but those
// whose value cell shows "----".
TEST_F(RecordExportTest, ExportedWorkbookImportsBackToTheSameSamples) {
    auto points = std::make_shared<PointSnapshot>();
    points->point(7).Name = "冷库'北'";
    std::vector<DataRecordRow> rows = {
        {25.3f, 60.1f, *ParseSaveTime("2026-12-01 08:30:00"), 0, 7},
        {-40.0f, 100.0f, *ParseSaveTime("2026-12-01 08:31:00"), kHandEntry, 7},
        {130.0f, 50.0f, *ParseSaveTime("2026-12-01 08:32:00"), 0, 7},
        {0.0f, 0.0f, *ParseSaveTime("2026-12-31 23:59:59"), 0, 255},
    };
    const ExportList list =
        DataExportList(std::make_shared<const std::vector<DataRecordRow>>(rows), points);
    const auto result = ExportSheet(list, DataExportPage(), path("r.xlsx"), m_progress);
    ASSERT_EQ(result.status, ExportStatus::Written) << result.error;

    const ImportPlan plan = ReadImportWorkbook(path("r.xlsx"));
    ASSERT_TRUE(plan.headerOk);
    EXPECT_EQ(plan.samples, (std::vector<ImportSample>{{7, "2026-12-01 08:30:00", 25.3, 60.1},
                                                       {7, "2026-12-01 08:31:00", -40.0, 100.0},
                                                       {255, "2026-12-31 23:59:59", 0.0, 0.0}}));
    EXPECT_EQ(plan.skipped, 1);
}
