// The audit trail viewer driven like an operator, on a real database file, and the
// button that opens it for level 2 only.
#include "records/CVorn_TH_AuditLogDlg.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "UiFixture.h"
#include "UiTestSupport.h"
#include "app/CVorn_TH_Btn_Dlg.h"
#include "audit/AuditLog.h"
#include "common/Gbk.h"
#include "db/DbHandleKeeper.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "records/AuditLogModel.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

// Seconds in one day; the fixture subtracts multiples of it from m_now to age the seeded audit
// rows.
constexpr std::time_t kDay = 24 * 60 * 60;

// Each test starts from an installed database with operator level 2 and three audit rows aged 40
// days, 10 days and one hour. Written in that order, they carry sequence numbers 1, 2 and 3, which
// the expected lists below rely on.
class AuditLogDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::useDesignFonts();
        test::makeInstalledDatabase();
        app.UserLevel() = 2;
        // One row long before the default range, two inside it.
        for (std::time_t age : {40 * kDay, 10 * kDay, std::time_t{3600}}) {
            AuditEntry e;
            e.userLevel = 2;
            e.action = audit::kEditRecord;
            e.pointId = 1;
            e.oldValue = "25.3/60.1";
            e.newValue = "25.4/60.1";
            e.rowCount = 1;
            // The row is stamped m_now - age, so the oldest row lies 40 * 86400 = 3456000 seconds
            // before the instant the dialog is later given.
            ASSERT_TRUE(AppendAudit(e, m_now - age));
        }
    }
    void TearDown() override {
        // The dialog is destroyed before idle database handles are closed, so nothing it owns is
        // still alive when the handles go.
        dlg.reset();
        CloseIdleDbHandles();
    }

    void open() {
        // The dialog gets m_now rather than reading the clock itself, so its default range and the
        // seeded row ages are measured from the same instant.
        dlg = std::make_unique<CVorn_TH_AuditLogDlg>(app, nullptr, m_now);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    template <typename W>
    W* find(const char* name) {
        // A missing child fails the test with its object name but still returns null to the
        // caller.
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }

    // The sequence numbers the list shows, top to bottom.
    std::vector<std::string> listedSeqs() {
        // Column 0 of the list model is the sequence number; rows are read in view order.
        QAbstractItemModel* m = find<QTableView>("listAudit")->model();
        std::vector<std::string> out;
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, 0).data().toString().toStdString());
        return out;
    }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : notifier.messages()) out.push_back(m.text);
        return out;
    }

    // m_now is set when the fixture is constructed, before SetUp appends rows relative to it.
    const std::time_t m_now = std::time(nullptr);
    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    // The recorder reports to the operator through notifier, so tests read every shown message
    // from there.
    Recorder app{notifier};
    std::unique_ptr<CVorn_TH_AuditLogDlg> dlg;
};

// DefaultAuditRange(m_now) covers the 10-day-old and one-hour-old rows but not the 40-day-old one,
// so only sequences 2 and 3 are listed. Columns checked: 2 account, 3 workstation, 4 action, 7 old
// value, 8 new value.
TEST_F(AuditLogDialog, OpensOnTheLastThirtyDaysAndListsThem) {
    open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("审计记录"));
    const AuditRange expected = DefaultAuditRange(m_now);
    EXPECT_EQ(dlg->range().from, expected.from);
    EXPECT_EQ(dlg->range().to, expected.to);
    EXPECT_EQ(listedSeqs(), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(find<QLabel>("lblCount")->text(), QStringLiteral("共 2 条"));
    QAbstractItemModel* m = find<QTableView>("listAudit")->model();
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("工作站"));
    EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("操作"));
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("高级管理员"));
    // The station that wrote the row: this machine.
    char host[256] = {};
    // One byte is kept back so the buffer stays zero-terminated even if the host name is cut
    // short.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(m->index(0, 3).data().toString(), QString::fromUtf8(host));
    EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("修改数据"));
    EXPECT_EQ(m->index(0, 7).data().toString(), QStringLiteral("25.3/60.1"));
    EXPECT_EQ(m->index(0, 8).data().toString(), QStringLiteral("25.4/60.1"));
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(AuditLogDialog, QueryListsTheRangeTypedAndRefusesOneOutOfOrder) {
    open();
    auto* from = find<QDateTimeEdit>("timeFrom");
    auto* to = find<QDateTimeEdit>("timeTo");
    // Moving the start back 20 days reaches past the 40-day-old row, so all three sequences
    // appear.
    from->setDateTime(from->dateTime().addDays(-20));
    click("btnQuery");
    EXPECT_EQ(listedSeqs(), (std::vector<std::string>{"1", "2", "3"}));

    // A start one second after the end is refused with kAuditRangeOrderText, and no query runs.
    from->setDateTime(to->dateTime().addSecs(1));
    click("btnQuery");
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kAuditRangeOrderText});
    // The list keeps what the last accepted query found.
    EXPECT_EQ(listedSeqs(), (std::vector<std::string>{"1", "2", "3"}));

    // A range with nothing in it is an empty list, not a failure.
    from->setDateTime(to->dateTime().addSecs(-1));
    // The one-second window just before the end holds none of the seeded rows; the youngest is an
    // hour old.
    click("btnQuery");
    EXPECT_TRUE(listedSeqs().empty());
    EXPECT_EQ(find<QLabel>("lblCount")->text(), QStringLiteral("共 0 条"));
    // Still only the single refusal message: an empty result adds none.
    EXPECT_EQ(notifier.messages().size(), 1u);
}

TEST_F(AuditLogDialog, ExportWritesTheListedRowsAsGbkText) {
    open();
    // A non-ASCII file name checks that the chosen path reaches the writer intact.
    const std::string path = (dir / "导出.txt").string();
    QString title;
    // The handler runs on the next modal widget while the click is still blocked inside it; seen
    // reports afterwards whether any modal appeared.
    auto seen = test::handleNextModal([&](QWidget* w) {
        auto* chooser = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->objectName(), QStringLiteral("exportFileDialog"));
        title = chooser->windowTitle();
        chooser->selectFile(QString::fromStdString(path));
        // Accepting through QDialog closes the chooser with a result, as if the operator confirmed
        // the choice.
        static_cast<QDialog*>(chooser)->accept();  // as the dialog's own button does
    });
    click("btnExport");
    ASSERT_TRUE(*seen);
    EXPECT_EQ(title, QStringLiteral("导出审计记录"));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kAuditExportDoneText});
    const std::string bytes = dir.read("导出.txt");
    // The file must be exactly the GBK encoding of AuditExportText over the rows the model
    // currently holds.
    EXPECT_EQ(bytes, utf8ToGbk(AuditExportText(dlg->model().rows())).value());
    const std::string text = gbkToUtf8(bytes).value();
    // Each exported row starts on a new line with its sequence number followed by a tab.
    EXPECT_NE(text.find("\r\n2\t"), std::string::npos);
    EXPECT_NE(text.find("\r\n3\t"), std::string::npos);
    EXPECT_EQ(text.find("\r\n1\t"), std::string::npos);  // not listed, not exported
}

TEST_F(AuditLogDialog, ExportCancelledWritesNothingAndSaysNothing) {
    open();
    // With no handler, the file chooser is closed without a selection, which counts as a cancel.
    auto seen = test::handleNextModal(nullptr);  // closes the file choice unanswered
    click("btnExport");
    ASSERT_TRUE(*seen);
    EXPECT_TRUE(notifier.messages().empty());
    // No file appears under the name 审计记录.txt in the temporary directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "审计记录.txt"));
}

TEST_F(AuditLogDialog, EmptyListHasNothingToExport) {
    open();
    auto* from = find<QDateTimeEdit>("timeFrom");
    // Equal start and end are accepted as a range, not refused; the range just holds no rows.
    from->setDateTime(find<QDateTimeEdit>("timeTo")->dateTime());
    click("btnQuery");
    ASSERT_TRUE(listedSeqs().empty());
    // The poll gives up after 300 ms, so seen stays false if no chooser opens.
    auto seen = test::handleNextModal(nullptr, 300ms);
    click("btnExport");
    EXPECT_FALSE(*seen);  // a file choice would have been handled before the click returned
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kAuditNothingToExportText});
    // 350 ms outlasts the 300 ms poll, so it cannot catch a modal from a later test.
    test::pumpFor(350ms);  // the unused poll ends here, not in the next test
}

TEST_F(AuditLogDialog, UnreadableDatabaseIsSaidAndTheListKept) {
    open();
    // Idle handles are closed first so the database file can be removed; the next query then
    // cannot read it.
    CloseIdleDbHandles();
    ASSERT_TRUE(std::filesystem::remove(MainDbPath()));
    click("btnQuery");
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kAuditReadFailedText});
    // The failed query leaves the earlier result of sequences 2 and 3 on screen.
    EXPECT_EQ(listedSeqs(), (std::vector<std::string>{"2", "3"}));
}

// Levels 0 and 1 each get one permission message and no dialog; level 2 opens the viewer, which
// shows the two default-range rows and raises no message.
TEST_F(AuditLogDialog, ButtonBarOpensItForLevelTwoOnly) {
    CVorn_TH_Btn_Dlg bar(app);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QAbstractButton* button = bar.findChild<QAbstractButton*>("btnAuditLog");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, bar.auditButton());
    EXPECT_EQ(button->text(), QStringLiteral("审计记录"));
    EXPECT_TRUE(button->isVisible());
    const std::size_t before = notifier.messages().size();
    for (int level : {0, 1}) {
        app.UserLevel() = level;
        auto seen = test::handleNextModal(nullptr, 300ms);
        QTest::mouseClick(button, Qt::LeftButton);
        // The click returns only after a modal dialog closed, so none was opened.
        EXPECT_FALSE(*seen) << level;
        // This wait must outlast the 300 ms poll before the next loop pass arms a new one.
        test::pumpFor(350ms);  // let the unused poll expire before the next one is armed
    }
    const auto msgs = notifier.messages();
    ASSERT_EQ(msgs.size(), before + 2);
    for (std::size_t i = before; i < msgs.size(); ++i) {
        EXPECT_EQ(msgs[i].text, "登录相关权限用户才能进行该操作！");
        EXPECT_EQ(msgs[i].caption, "没有权限！");
    }

    app.UserLevel() = 2;
    QString opened;
    int listed = -1;
    auto seen = test::handleNextModal([&](QWidget* w) {
        opened = w->objectName();
        if (auto* list = w->findChild<QTableView*>("listAudit"))
            listed = list->model()->rowCount();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(opened, QStringLiteral("CVorn_TH_AuditLogDlg"));
    EXPECT_EQ(listed, 2);
    // Opening the viewer at level 2 added no message.
    EXPECT_EQ(notifier.messages().size(), before + 2);
}

// The windowed program records its start when it is made and its stop when it ends.
class AuditMainWindow : public test::UiFixture {};

// Creating the main window records a program start; destroying it records a stop, attributed to
// the account of the level in force at that moment.
TEST_F(AuditMainWindow, StartAndStopOfTheWindowedProgramAreRecorded) {
    makeDatabase();
    auto actions = [] {
        std::vector<std::string> out;
        // An empty start bound and the latest possible timestamp read back every stored audit row.
        const auto rows = LoadAuditRows("", "9999-12-31 23:59:59");
        EXPECT_TRUE(rows);
        for (const AuditRow& r : rows.value_or(std::vector<AuditRow>{}))
            out.push_back(r.entry.action);
        return out;
    };
    auto w = open();
    EXPECT_EQ(actions(), std::vector<std::string>{audit::kProgramStart});
    // Setting level 1 before teardown makes the stop row name the level 1 account, 管理员.
    w->app().UserLevel() = 1;
    w.reset();
    EXPECT_EQ(actions(), (std::vector<std::string>{audit::kProgramStart, audit::kProgramStop}));
    const auto rows = LoadAuditRows("", "9999-12-31 23:59:59").value();
    EXPECT_EQ(rows.back().account, "管理员");
    // No message mentioning 审计 reached the operator, so recording start and stop raised no audit
    // error.
    for (const auto& m : m_ops.messages()) EXPECT_EQ(m.text.find("审计"), std::string::npos);
}

}  // namespace
