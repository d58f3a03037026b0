#include "records/CExcelSheet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/WorkbookFile.h"
#include "support/TempDir.h"

using namespace vth;
using vth::test::TempDir;

namespace {

using Row = std::vector<std::string>;

const Row kHeader = {"编号", "监测点ID", "监测点名称", "日期", "时间", "温度值", "湿度值"};

class CExcelSheetTest : public ::testing::Test {
protected:
    std::string path(const std::string& name = "book.xlsx") const { return (m_dir / name).string(); }

    // Arranges a workbook on disk with the writer the class itself uses.
    void makeBook(const std::string& file, const std::vector<WorkbookSheet>& sheets) const {
        std::vector<SheetToWrite> out;
        for (const auto& s : sheets)
            out.push_back({s.name, nullptr, &s.rows});
        std::string error;
        ASSERT_TRUE(WriteWorkbook(path(file), out, error)) << error;
    }

    std::vector<WorkbookSheet> readBook(const std::string& file = "book.xlsx") const {
        std::string error;
        auto book = ReadWorkbook(path(file), error);
        EXPECT_TRUE(book) << error;
        return book.value_or(std::vector<WorkbookSheet>{});
    }

    static std::vector<std::string> names(const std::vector<WorkbookSheet>& book) {
        std::vector<std::string> out;
        for (const auto& s : book)
            out.push_back(s.name);
        return out;
    }

    static const SheetGrid* sheet(const std::vector<WorkbookSheet>& book, const std::string& name) {
        for (const auto& s : book)
            if (s.name == name)
                return &s.rows;
        return nullptr;
    }

    // Every row through ReadRow, the header first.
    static SheetGrid allRows(const CExcelSheet& s) {
        SheetGrid out;
        for (int r = 1; r <= s.TotalRows(); ++r) {
            Row row;
            EXPECT_TRUE(s.ReadRow(row, r)) << r;
            out.push_back(row);
        }
        return out;
    }

    std::vector<std::string> dirEntries() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    TempDir m_dir;
};

}  // namespace

TEST_F(CExcelSheetTest, NewWorkbookHoldsHeaderAndTextCellsAndReadsBack) {
    const SheetGrid data = {{"1", "3", "冷库一号", "2026-12-01", "08:30:00", "25.3", "60.1"},
                            {"2", "3", "冷库一号", "2026-12-01", "08:31:00", "----", "0.0"},
                            {"3", "12", "it's \"quoted\" <&>", "2026-12-01", "08:32:00", "-40.0", "100.0"}};
    {
        CExcelSheet s(path(), "历史数据", true);
        EXPECT_FALSE(s.SheetExisted());
        EXPECT_EQ(s.TotalRows(), 0);
        s.BeginTransaction();
        ASSERT_TRUE(s.AddHeaders(kHeader, false));
        for (size_t i = 0; i < data.size(); ++i)
            for (size_t j = 0; j < data[i].size(); ++j)
                ASSERT_TRUE(s.SetCell(data[i][j], static_cast<int>(j + 1), static_cast<int>(i + 2)));
        EXPECT_FALSE(std::filesystem::exists(path())) << "nothing written before Commit";
        ASSERT_TRUE(s.Commit()) << s.LastError();
    }
    CExcelSheet back(path(), "历史数据", true);
    EXPECT_TRUE(back.SheetExisted());
    EXPECT_EQ(back.TotalRows(), 4);
    EXPECT_EQ(back.TotalColumns(), 7);
    SheetGrid expected = {kHeader};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(allRows(back), expected);
    Row row;
    EXPECT_FALSE(back.ReadRow(row, 5));
    EXPECT_FALSE(back.ReadRow(row, 0));

    // A new sheet has nothing to back up; no temporary file stays behind.
    EXPECT_EQ(names(readBook()), std::vector<std::string>{"历史数据"});
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"book.xlsx"});
}

TEST_F(CExcelSheetTest, ExistingSheetIsBackedUpAndOtherSheetsKept) {
    const SheetGrid notes = {{"备注", "x"}, {"one", "2"}};
    const SheetGrid oldData = {kHeader, {"1", "5", "旧点", "2026-01-01", "00:00:00", "1.0", "2.0"}};
    const SheetGrid staleBackup = {{"stale"}};
    struct Case {
        const char* what;
        bool backup;
        bool hadBackupSheet;
    };
    for (const Case& c : {Case{"backup on", true, false}, Case{"old backup replaced", true, true},
                          Case{"backup off", false, true}}) {
        SCOPED_TRACE(c.what);
        std::vector<WorkbookSheet> before = {{"备注", notes}, {"历史数据", oldData}};
        if (c.hadBackupSheet)
            before.push_back({"CSpreadSheetBackup", staleBackup});
        makeBook("book.xlsx", before);

        CExcelSheet s(path(), "历史数据", c.backup);
        ASSERT_TRUE(s.SheetExisted());
        EXPECT_EQ(allRows(s), oldData);
        s.BeginTransaction();
        ASSERT_TRUE(s.AddHeaders(kHeader, true));
        ASSERT_TRUE(s.SetCell("9", 1, 2));
        ASSERT_TRUE(s.Commit()) << s.LastError();

        const auto book = readBook();
        const std::vector<std::string> order =
            c.backup || c.hadBackupSheet
                ? std::vector<std::string>{"备注", "历史数据", "CSpreadSheetBackup"}
                : std::vector<std::string>{"备注", "历史数据"};
        EXPECT_EQ(names(book), order);
        ASSERT_TRUE(sheet(book, "备注"));
        EXPECT_EQ(*sheet(book, "备注"), notes);
        Row firstRow = {"9", " ", " ", " ", " ", " ", " "};
        EXPECT_EQ(*sheet(book, "历史数据"), (SheetGrid{kHeader, firstRow}));
        if (c.backup)
            EXPECT_EQ(*sheet(book, "CSpreadSheetBackup"), oldData);
        else
            EXPECT_EQ(*sheet(book, "CSpreadSheetBackup"), staleBackup);
    }
}

TEST_F(CExcelSheetTest, HeadersAppendRefuseDuplicatesAndCellsFollowTheFieldRules) {
    makeBook("book.xlsx", {{"报警记录", {{"ID", "监测点"}, {"1", "a"}}}});
    CExcelSheet s(path(), "报警记录", true);
    s.BeginTransaction();
    EXPECT_FALSE(s.AddHeaders({"日期", "监测点"}, false));
    EXPECT_EQ(s.LastError(), "Duplicate header row field:监测点\n");
    EXPECT_EQ(s.TotalColumns(), 2) << "a refused list adds nothing";
    EXPECT_TRUE(s.AddHeaders({"日期", "时间"}, false));
    EXPECT_EQ(s.TotalColumns(), 4);

    struct Cell {
        int column, row;
        bool ok;
        const char* error;
    };
    for (const Cell& c : {Cell{0, 2, false, "Column cannot be zero\n"},
                          Cell{6, 2, false,
                               "Cell column to be added cannot be greater than the number of fields\n"},
                          Cell{5, 2, true, ""}, Cell{3, 4, true, ""}}) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        EXPECT_EQ(s.SetCell("v", c.column, c.row), c.ok);
        if (!c.ok) {
            EXPECT_EQ(s.LastError(), c.error);
        }
    }
    // Column 5 was one past the fields: it became an unnamed field. Row 4 came with an
    // untouched row 3, their unset cells a single space.
    EXPECT_EQ(allRows(s), (SheetGrid{{"ID", "监测点", "日期", "时间", ""},
                                     {"1", "a", "", "", "v"},
                                     {" ", " ", " ", " ", " "},
                                     {" ", " ", "v", " ", " "}}));
}

TEST_F(CExcelSheetTest, CellOutsideATransactionIsWrittenAtOnce) {
    CExcelSheet s(path(), "历史数据", true);
    ASSERT_TRUE(s.AddHeaders({"A"}, false));
    EXPECT_FALSE(std::filesystem::exists(path()));
    ASSERT_TRUE(s.SetCell("x", 1, 2)) << s.LastError();
    EXPECT_EQ(*sheet(readBook(), "历史数据"), (SheetGrid{{"A"}, {"x"}}));
}

TEST_F(CExcelSheetTest, MissingFileOrSheetLeavesTheObjectEmpty) {
    makeBook("book.xlsx", {{"其他", {{"a"}}}});
    for (const std::string file : {"none.xlsx", "book.xlsx"}) {
        SCOPED_TRACE(file);
        CExcelSheet s(path(file), "历史数据", true);
        EXPECT_FALSE(s.Open());
        EXPECT_FALSE(s.SheetExisted());
        EXPECT_EQ(s.TotalRows(), 0);
        EXPECT_FALSE(s.LastError().empty());
    }
    CExcelSheet other(path(), "其他", true);
    EXPECT_TRUE(other.SheetExisted());
}

TEST_F(CExcelSheetTest, WhatCannotBeWrittenLeavesTheFileAsItWas) {
    const std::string junk = "not a workbook\n";
    m_dir.write("junk.xlsx", junk);
    m_dir.write("old.xls", junk);
    struct Case {
        std::string file;
        std::string before;  // empty: no file
    };
    for (const Case& c : {Case{"junk.xlsx", junk}, Case{"old.xls", junk},
                          Case{"no-such-folder/new.xlsx", ""}}) {
        SCOPED_TRACE(c.file);
        CExcelSheet s(path(c.file), "历史数据", true);
        s.BeginTransaction();
        ASSERT_TRUE(s.AddHeaders(kHeader, false));
        EXPECT_FALSE(s.Commit());
        EXPECT_FALSE(s.LastError().empty());
        if (c.before.empty())
            EXPECT_FALSE(std::filesystem::exists(path(c.file)));
        else
            EXPECT_EQ(m_dir.read(c.file), c.before);
    }
    EXPECT_EQ(dirEntries(), (std::vector<std::string>{"junk.xlsx", "old.xls"}));
}

TEST_F(CExcelSheetTest, SheetNamesMatchWithoutRegardToLatinCase) {
    makeBook("book.xlsx", {{"Data", {{"h"}, {"1"}}}});
    CExcelSheet s(path(), "DATA", true);
    EXPECT_TRUE(s.SheetExisted());
    EXPECT_EQ(s.TotalRows(), 2);
}

// A legacy workbook as Excel 97-2003 wrote them, made by xlwt.
TEST_F(CExcelSheetTest, ReadsLegacyXlsWorkbooks) {
    const std::string script = R"(
import datetime, sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
other = book.add_sheet('Sheet1')
other.write(0, 0, 'x')
sheet = book.add_sheet('历史数据')
for c, h in enumerate(['编号', '监测点ID', '监测点名称', '日期', '时间', '温度值', '湿度值']):
    sheet.write(0, c, h)
sheet.write(1, 0, 1)
sheet.write(1, 1, 3)
sheet.write(1, 2, '冷库一号')
sheet.write(1, 3, datetime.date(2026, 12, 1), xlwt.easyxf(num_format_str='YYYY-MM-DD'))
sheet.write(1, 4, '08:30:00')
sheet.write(1, 5, 25.3)
sheet.write(1, 6, '60.1')
sheet.write(2, 2, 'row with gaps')
book.save(sys.argv[1])
)";
    m_dir.write("make.py", script);
    const std::string cmd = "/usr/bin/python3 " + path("make.py") + " " + path("old.xls");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "python3-xlwt is installed by scripts/deps.sh";
    EXPECT_EQ(SniffWorkbook(path("old.xls")), WorkbookKind::Xls);

    CExcelSheet s(path("old.xls"), "历史数据", true);
    ASSERT_TRUE(s.SheetExisted()) << s.LastError();
    EXPECT_EQ(allRows(s), (SheetGrid{kHeader,
                                     {"1", "3", "冷库一号", "2026-12-01", "08:30:00", "25.3", "60.1"},
                                     {"", "", "row with gaps", "", "", "", ""}}));
    // Read only: a legacy workbook is never written over.
    s.BeginTransaction();
    s.SetCell("2", 1, 2);
    EXPECT_FALSE(s.Commit());
    EXPECT_EQ(SniffWorkbook(path("old.xls")), WorkbookKind::Xls);
}

TEST_F(CExcelSheetTest, WorkbookOfAnotherNameKindIsReadByItsContent) {
    makeBook("really-xlsx.xls", {{"历史数据", {{"编号"}, {"7"}}}});
    CExcelSheet s(path("really-xlsx.xls"), "历史数据", true);
    EXPECT_TRUE(s.SheetExisted()) << s.LastError();
    EXPECT_EQ(allRows(s), (SheetGrid{{"编号"}, {"7"}}));
}

TEST_F(CExcelSheetTest, ExistingFileKeepsItsMode) {
    CExcelSheet first(path(), "a", true);
    first.AddHeaders({"h"}, false);
    ASSERT_TRUE(first.Commit());
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    CExcelSheet second(path(), "a", true);
    second.SetCell("v", 1, 2);
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(*sheet(readBook(), "a"), (SheetGrid{{"h"}, {"v"}}));
}
