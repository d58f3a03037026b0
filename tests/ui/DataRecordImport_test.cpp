// "导入excel数据" of the data page's menu, driven like an operator: the file dialog, the
// rows stored and what is said, a refused workbook, the progress bar and its cancel.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QProgressDialog>
#include <mutex>

#include "RecordPageFixture.h"
#include "records/CVorn_TH_Main_DataRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_Show_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_State_ChildDlg.h"
#include "records/SampleImport.h"
#include "support/TestWorkbook.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

using Rows = std::vector<std::vector<std::string>>;

class DataRecordImport : public test::RecordPageFixture<CVorn_TH_Main_DataRecord_ChildDlg> {
protected:
    void SetUp() override {
        RecordPageFixture::SetUp();
        open();
        app.UserLevel() = 2;
        page->onUserSwitched(2);
        auditBefore = test::auditRows().size();
    }

    std::string workbook(const std::string& file, Rows rows) {
        const std::string path = (dir / file).string();
        EXPECT_TRUE(test::writeTestWorkbook(path, {{kImportSheetName, std::move(rows)}}));
        return path;
    }

    static Rows withHeader(Rows rows) {
        rows.insert(rows.begin(), {kImportHeaders.begin(), kImportHeaders.end()});
        return rows;
    }

    // Chooses "导入excel数据" and answers the file dialog with `path` (empty: cancels it),
    // then runs `after`. Returns whether the file dialog showed.
    bool importFile(const std::string& path, std::function<void()> after = {}) {
        auto seen = test::handleNextModal([&, after](QWidget* w) {
            auto* chooser = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(chooser, nullptr);
            dialogName = chooser->objectName();
            dialogTitle = chooser->windowTitle();
            dialogFilters = chooser->nameFilters();
            if (path.empty())
                return;
            chooser->selectFile(QString::fromStdString(path));
            if (after)
                after();
            static_cast<QDialog*>(chooser)->accept();  // as the dialog's own button does
        });
        EXPECT_TRUE(rightClick(-1, "actImportExcel"));
        MainConnection().Close();
        CloseIdleDbHandles();
        return *seen;
    }

    std::vector<AuditRow> newAuditRows() {
        auto rows = test::auditRows();
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(auditBefore));
        return rows;
    }

    std::size_t auditBefore = 0;
    QString dialogName, dialogTitle;
    QStringList dialogFilters;
};

}  // namespace

TEST_F(DataRecordImport, TheChosenWorkbooksRowsAreStoredAndTheSkippedOnesNamed) {
    const std::string path =
        workbook("六月.xlsx", withHeader({{"1", "1", "一号", "2016-05-01", "08:00:00", "20.0", "50.0"},
                                          {"2", "1", "一号", "2016-05-01", "08:30", "21.0", "51.0"},
                                          {"3", "2", "二号", "2016-05-01", "09:00:00", "22.5", "----"},
                                          {"4", "2", "二号", "2016-05-01", "09:30:00", "23.0", "53.0"}}));
    EXPECT_TRUE(importFile(path));
    EXPECT_EQ(dialogName, "importFileDialog");
    EXPECT_EQ(dialogTitle, QString::fromUtf8("请选择导入的excel文件"));
    EXPECT_EQ(dialogFilters, QStringList{QString::fromUtf8("Excel Files(*.xlsx *.xls)")});
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "导入成功！\n跳过 2 行格式错误的数据（第 3、4 行）"});
    EXPECT_EQ(test::tableRows("TH_Data"),
              (std::vector<std::string>{"1|2016-05-01 08:00:00|20.0|50.0",
                                        "2|2016-05-01 09:30:00|23.0|53.0"}));
    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].entry.action, audit::kImport);
    EXPECT_EQ(audit[0].entry.newValue, path);
    EXPECT_EQ(audit[0].entry.rowCount, 2);

    // The list is not refilled by the import; the next query shows the rows.
    EXPECT_EQ(rows(), 0);
    setMode("radioSeveralPoints");
    setAllTime(true);
    query();
    EXPECT_EQ(columnTexts(4), (std::vector<std::string>{"08:00:00", "09:30:00"}));
}

TEST_F(DataRecordImport, AWorkbookWithTheWrongHeaderIsRefusedAndNothingStored) {
    auto header = std::vector<std::string>(kImportHeaders.begin(), kImportHeaders.end());
    std::swap(header[3], header[4]);
    const std::string path =
        workbook("wrong.xlsx", {header, {"1", "1", "一号", "2016-05-01", "08:00:00", "20.0", "50.0"}});
    EXPECT_TRUE(importFile(path));
    EXPECT_EQ(messages(), std::vector<std::string>{"导入文件中的数据格式错误！"});
    EXPECT_TRUE(test::tableRows("TH_Data").empty());
    EXPECT_TRUE(newAuditRows().empty());
}

TEST_F(DataRecordImport, ACancelledFileDialogDoesNothing) {
    EXPECT_TRUE(importFile(""));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(test::tableRows("TH_Data").empty());
    EXPECT_TRUE(newAuditRows().empty());
}

// Thousands of rows show a progress bar; its cancel stores none of them. The window
// thread holds the database lock until the bar is up, so the import cannot end before
// the cancel whatever the machine's speed.
TEST_F(DataRecordImport, ManyRowsShowAProgressBarWhoseCancelStoresNothing) {
    Rows many;
    for (int i = 0; i < 4000; ++i)
        many.push_back({std::to_string(i + 1), "1", "一号", "2016-05-01",
                        "08:" + std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) +
                            ":00",
                        "20.0", "50.0"});
    const std::string path = workbook("many.xlsx", withHeader(std::move(many)));
    std::unique_lock<DbMutex> held(DbLock(), std::defer_lock);
    QString name, label;
    std::shared_ptr<bool> barSeen;
    // Never a hung test: the lock goes back after a while in any case.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (held.owns_lock())
            held.unlock();
    });
    EXPECT_TRUE(importFile(path, [&] {
        held.lock();
        safety.start(10000);
        barSeen = test::handleNextModal([&](QWidget* w) {
            auto* bar = qobject_cast<QProgressDialog*>(w);
            ASSERT_NE(bar, nullptr);
            name = bar->objectName();
            label = bar->labelText();
            QTest::mouseClick(bar->findChild<QPushButton*>(), Qt::LeftButton);
            if (held.owns_lock())
                held.unlock();
        }, 10s);
    }));
    safety.stop();
    ASSERT_TRUE(barSeen && *barSeen);
    EXPECT_EQ(name, "jobProgress");
    EXPECT_EQ(label, QString::fromUtf8(kImportProgressText));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(test::tableRows("TH_Data").empty());
    EXPECT_TRUE(newAuditRows().empty());
}
