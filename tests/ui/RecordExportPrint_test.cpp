// Export and print of the records pages as an operator uses them: the Save dialog's
// types and proposed name, the files as the list shows the rows, the messages, the audit
// rows; printing through QPrinter into a PDF file whose text is read back.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <filesystem>
#include <sstream>

#include "RecordPageFixture.h"
#include "common/Gbk.h"
#include "records/CExcelSheet.h"
#include "records/CVorn_TH_Main_AlarmRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_AlarmRecord_Show_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_Show_ChildDlg.h"
#include "records/RecordExport.h"
#include "records/RecordPrint.h"
#include "support/PdfTools.h"

using namespace vth;

namespace {

using Lines = std::vector<std::vector<std::string>>;

// A text export read back: lines split at CRLF, cells at the tab each one ends with.
Lines readTextExport(const std::string& bytes, bool* everyCellEndsWithATab) {
    const std::string text = gbkToUtf8(bytes).value_or("<not GBK>");
    Lines out;
    *everyCellEndsWithATab = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            *everyCellEndsWithATab = false;  // a last line without its CRLF
            break;
        }
        const std::string line = text.substr(at, end - at);
        *everyCellEndsWithATab = *everyCellEndsWithATab && !line.empty() && line.back() == '\t';
        std::vector<std::string> cells;
        std::stringstream in(line);
        for (std::string c; std::getline(in, c, '\t');) cells.push_back(c);
        out.push_back(cells);
        at = end + 2;
    }
    return out;
}

template <typename Page>
class ExportPrintFixture : public test::RecordPageFixture<Page> {
protected:
    using Base = test::RecordPageFixture<Page>;

    void TearDown() override {
        SetPrinterChoice({});
        Base::TearDown();
    }

    void becomeLevel(int level) {
        this->app.UserLevel() = level;
        this->page->onUserSwitched(level);
    }

    // Several points, all time; `checked` rows of the list, none: as the page has them.
    void queryAll(std::set<int> checked = {}) {
        this->setMode("radioSeveralPoints");
        if (!checked.empty())
            this->setCheckedRows(checked);
        this->setAllTime(true);
        this->query();
    }

    // Clicks "导出历史数据" and answers the Save dialog with `path` (empty: cancels it).
    // Returns the dialog's file types and the name it proposed.
    std::pair<QStringList, QString> exportTo(const std::string& path) {
        QStringList filters;
        QString proposed;
        auto seen = test::handleNextModal([&](QWidget* w) {
            auto* chooser = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
            filters = chooser->nameFilters();
            proposed = QFileInfo(chooser->selectedFiles().value(0)).fileName();
            if (path.empty())
                return;
            // Typed into the name field, as an operator does.
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(path));
            static_cast<QDialog*>(chooser)->accept();
        });
        this->template find<QPushButton>("btnExport")->click();
        EXPECT_TRUE(*seen);
        return {filters, proposed};
    }

    // The list's header and cell texts as shown.
    Lines shownList() {
        Lines out;
        std::vector<std::string> header;
        for (int c = 0; c < this->model()->columnCount(); ++c)
            header.push_back(this->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        out.push_back(header);
        for (int r = 0; r < this->rows(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < this->model()->columnCount(); ++c) row.push_back(this->cell(r, c));
            out.push_back(row);
        }
        return out;
    }

    std::vector<AuditRow> auditOf(const char* action) {
        std::vector<AuditRow> out;
        for (const AuditRow& a : test::auditRows())
            if (a.entry.action == action)
                out.push_back(a);
        return out;
    }

    // The printer choice answered with a PDF file at `path`, on a page of `size`.
    void printInto(const std::string& path, std::optional<QPageSize> size = {}) {
        SetPrinterChoice([path, size](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(path));
            if (size)
                printer.setPageSize(*size);
            return true;
        });
    }
};

class DataPageExport : public ExportPrintFixture<CVorn_TH_Main_DataRecord_ChildDlg> {
protected:
    void SetUp() override {
        ExportPrintFixture::SetUp();
        app.points()[0].Name = "一号库房";
        app.points()[1].Name = "二号库房";
        test::insertSamples({{1, "2016-05-01 08:00:00", 21.0, 51.0},
                             {1, "2016-05-01 09:00:00", 130.0, 52.0},
                             {2, "2016-05-01 08:30:00", 23.0, 53.0}});
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db()
                         .Execute(sql::kInsertTHDataByHand,
                                  {std::int64_t{1}, "2016-05-01 08:30:00", 20.0, 50.0,
                                   std::string(sql::kHandEntryMarker)})
                         .isNull());
    }
};

class AlarmPageExport : public ExportPrintFixture<CVorn_TH_Main_AlarmRecord_ChildDlg> {
protected:
    void SetUp() override {
        ExportPrintFixture::SetUp();
        app.settings().PointCount = 2;
        app.points()[0].Name = "一号";
        test::insertAlarms({{0, "2016-05-01 08:10:00", "市电断电报警", 0, 0, ""},
                            {1, "2016-05-01 08:20:00", "温度上限报警", 30.0, 50.0, "0.0/Normal"}});
    }
};

}  // namespace

TEST_F(DataPageExport, HandEnteredRowsCarryTheMarkInTheList) {
    open();
    queryAll();
    ASSERT_EQ(rows(), 4);
    EXPECT_EQ(columnTexts(0), (std::vector<std::string>{"1", "2*", "3", "4"}));
    EXPECT_EQ(cell(1, 4), "08:30:00");
    EXPECT_EQ(model()->columnCount(), 7);
}

TEST_F(DataPageExport, SaveDialogOffersTheLevelsTypesAndTheTimeAsName) {
    open();
    struct Case {
        int level;
        QStringList filters;
        const char* extension;
    };
    for (const Case& c :
         {Case{0, {"Pdf Files(*.pdf)"}, "pdf"}, Case{1, {"Pdf Files(*.pdf)"}, "pdf"},
          Case{2, {"Text Files (*.txt)", "WorkSheet Files (*.xlsx)", "Pdf Files (*.pdf)"}, "txt"}}) {
        SCOPED_TRACE(c.level);
        becomeLevel(c.level);
        const std::string before = DefaultExportName(std::time(nullptr));
        const auto [filters, proposed] = exportTo("");
        const std::string after = DefaultExportName(std::time(nullptr));
        EXPECT_EQ(filters, c.filters);
        // Same width, so the names order as the times they stand for.
        const std::string name = QFileInfo(proposed).completeBaseName().toStdString();
        EXPECT_EQ(name.size(), 14u);
        EXPECT_GE(name, before);
        EXPECT_LE(name, after);
        EXPECT_EQ(QFileInfo(proposed).suffix().toStdString(), c.extension);
    }
    EXPECT_TRUE(ops.messages().empty());
    EXPECT_TRUE(auditOf(audit::kExport).empty());
}

TEST_F(DataPageExport, TextExportIsTheListAsShownAndIsAudited) {
    open();
    becomeLevel(2);
    queryAll();
    const std::string path = (dir / "历史.txt").string();
    exportTo(path);
    EXPECT_EQ(messages(), std::vector<std::string>{ExportSavedText(path)});
    bool tabs = false;
    const Lines lines = readTextExport(dir.read("历史.txt"), &tabs);
    EXPECT_TRUE(tabs);
    Lines expected = shownList();
    expected[0].push_back("来源");
    for (std::size_t r = 1; r < expected.size(); ++r)
        expected[r].push_back(r == 2 ? "手工录入" : "");
    EXPECT_EQ(lines, expected);
    const auto audited = auditOf(audit::kExport);
    ASSERT_EQ(audited.size(), 1u);
    EXPECT_EQ(audited[0].entry.newValue, path);
    EXPECT_EQ(audited[0].entry.rowCount, 4);
    EXPECT_EQ(audited[0].entry.userLevel, 2);
}

TEST_F(DataPageExport, TypedXlsIsWrittenAsXlsxAndSaidSo) {
    open();
    becomeLevel(2);
    queryAll();
    exportTo((dir / "book.xls").string());
    const std::string written = (dir / "book.xlsx").string();
    EXPECT_EQ(messages(), std::vector<std::string>{ExportSavedText(written)});
    EXPECT_FALSE(std::filesystem::exists(dir / "book.xls"));
    CExcelSheet sheet(written, "历史数据", false);
    ASSERT_TRUE(sheet.SheetExisted()) << sheet.LastError();
    EXPECT_EQ(sheet.TotalRows(), 5);
    std::vector<std::string> second;
    ASSERT_TRUE(sheet.ReadRow(second, 3));
    std::vector<std::string> shown = shownList()[2];
    shown.push_back("手工录入");
    EXPECT_EQ(second, shown);
}

TEST_F(DataPageExport, PdfAtLevelZeroShowsTheChineseWithItsFontInside) {
    open();
    queryAll();
    const std::string path = (dir / "r.pdf").string();
    exportTo(path);
    EXPECT_EQ(messages(), std::vector<std::string>{ExportSavedText(path)});
    EXPECT_EQ(test::pdfInfo(path, "Pages"), "1");
    const std::string text = test::pdfText(path);
    for (const char* s : {"监测点名称", "一号库房", "二号库房", "2*", "* 手工录入", "----"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
    const auto fonts = test::pdfFonts(path);
    ASSERT_GE(fonts.size(), 2u);
    for (const auto& f : fonts) EXPECT_TRUE(f.embedded) << f.name;
}

TEST_F(DataPageExport, AFileThatCannotBeWrittenIsSaidAndLeftAsItWas) {
    open();
    becomeLevel(2);
    queryAll();
    dir.write("r.xlsx", "someone's notes, not a workbook");
    exportTo((dir / "r.xlsx").string());
    EXPECT_EQ(messages(), std::vector<std::string>{kExportOpenFailedText});
    EXPECT_EQ(dir.read("r.xlsx"), "someone's notes, not a workbook");
    EXPECT_TRUE(auditOf(audit::kExport).empty());
}

TEST_F(DataPageExport, OtherExtensionsWriteNothing) {
    open();
    becomeLevel(2);
    queryAll();
    exportTo((dir / "r.doc").string());
    EXPECT_TRUE(ops.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "r.doc"));
}

TEST_F(DataPageExport, PrintPutsTheListOnPagesWithHeadersOnTheFirstOnly) {
    test::insertManySamples(300, 2);
    open();
    queryAll();
    const int listed = rows();
    const std::string path = (dir / "printed.pdf").string();
    printInto(path);
    find<QPushButton>("btnPrint")->click();
    EXPECT_TRUE(ops.messages().empty());

    QPrinter same(QPrinter::HighResolution);
    same.setOutputFormat(QPrinter::PdfFormat);
    const auto layout = LayoutPrintFor(same, shownList()[0]);
    ASSERT_TRUE(layout);
    const int pages = layout->pageCount(static_cast<std::size_t>(listed));
    ASSERT_GT(pages, 1);
    EXPECT_EQ(test::pdfInfo(path, "Pages"), std::to_string(pages));
    EXPECT_EQ(test::pdfInfo(path, "Title"), kPrintDocumentName);
    const std::string first = test::pdfText(path, 1, 1);
    EXPECT_NE(first.find("监测设备名称"), std::string::npos) << first;
    EXPECT_NE(first.find("一号库房"), std::string::npos) << first;
    const std::string second = test::pdfText(path, 2, 2);
    EXPECT_EQ(second.find("监测设备名称"), std::string::npos) << second;
    // The second page starts with the row after the last of the first.
    const std::string next = std::to_string(layout->linesPerPage + 1);
    EXPECT_EQ(second.find_first_not_of(" \n"), second.find(next)) << second;

    const auto audited = auditOf(audit::kPrint);
    ASSERT_EQ(audited.size(), 1u);
    EXPECT_EQ(audited[0].entry.rowCount, listed);
}

TEST_F(DataPageExport, PrintRefusesAPageTooNarrowBeforeStartingOne) {
    open();
    queryAll();
    const std::string path = (dir / "printed.pdf").string();
    printInto(path, QPageSize(QSizeF(30, 200), QPageSize::Millimeter));
    find<QPushButton>("btnPrint")->click();
    EXPECT_EQ(messages(), std::vector<std::string>{kPrintTooWideText});
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(auditOf(audit::kPrint).empty());

    // No printer chosen: nothing at all.
    SetPrinterChoice([](QPrinter&, QWidget*) { return false; });
    find<QPushButton>("btnPrint")->click();
    EXPECT_EQ(ops.messages().size(), 1u);
}

TEST_F(AlarmPageExport, TextAndPdfCarryTheAlarmColumns) {
    open();
    becomeLevel(2);
    queryAll({0, 1, 2});
    ASSERT_EQ(rows(), 2);
    exportTo((dir / "a.txt").string());
    bool tabs = false;
    EXPECT_EQ(readTextExport(dir.read("a.txt"), &tabs), shownList());
    EXPECT_TRUE(tabs);

    const std::string pdf = (dir / "a.pdf").string();
    exportTo(pdf);
    const std::string text = test::pdfText(pdf);
    for (const char* s : {"温/湿差值", "市电状态监测", "市电断电报警", "温度上限报警", "0.0/Normal"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
    EXPECT_EQ(text.find("手工录入"), std::string::npos);
    EXPECT_EQ(auditOf(audit::kExport).size(), 2u);
}
