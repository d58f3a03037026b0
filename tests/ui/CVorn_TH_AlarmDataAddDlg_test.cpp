// The mains event dialog driven like an operator, on a real database file.
#include "records/CVorn_TH_AlarmDataAddDlg.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "audit/AuditLog.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};

class MainsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(MainDbPath(), kPasswords, error)) << error;
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(EnsureAuditSchema(s.db()));
    }

    void open() {
        dlg = std::make_unique<CVorn_TH_AlarmDataAddDlg>(app);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    template <typename W>
    W* find(const char* name) {
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void pick(const QDateTime& t) {
        find<QDateEdit>("date1090")->setDate(t.date());
        find<QTimeEdit>("time1091")->setTime(t.time());
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }

    std::vector<std::string> rows(const std::string& sql, const std::vector<std::string>& cols) {
        std::vector<std::string> out;
        DbSession s;
        Recordset rs = s.db().Execute(sql);
        for (; !rs.isNull() && !rs.isEOF(); rs.moveNext()) {
            std::string row;
            for (const auto& c : cols) row += (row.empty() ? "" : "|") + rs.get(c);
            out.push_back(row);
        }
        return out;
    }
    std::vector<std::string> events() {
        return rows("SELECT * FROM Alarm_Data ORDER BY rowid",
                    {"ID", "SaveTime", "Alarm_Event", "Temperature", "RH", "D_Value"});
    }
    std::vector<std::string> audit() {
        return rows("SELECT * FROM Audit_Log WHERE Action = '添加市电事件' ORDER BY Seq",
                    {"UserLevel", "PointID", "SaveTime", "NewValue", "RowCount"});
    }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
    std::unique_ptr<CVorn_TH_AlarmDataAddDlg> dlg;
};

TEST_F(MainsDialog, OpensOnPowerFailedAtTheCurrentTime) {
    open();
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("添加市电报警"));
    auto* failed = find<QRadioButton>("radio1092");
    auto* restored = find<QRadioButton>("radio1093");
    EXPECT_EQ(failed->text(), QString::fromUtf8("市电断电报警"));
    EXPECT_EQ(restored->text(), QString::fromUtf8("市电恢复正常"));
    EXPECT_TRUE(failed->isChecked());
    EXPECT_FALSE(restored->isChecked());
    const QDateTime shown(find<QDateEdit>("date1090")->date(), find<QTimeEdit>("time1091")->time());
    EXPECT_LE(std::abs(shown.secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(MainsDialog, OkStoresTheChosenEventAndCloses) {
    struct Case {
        const char* radio;
        QDateTime time;
        const char* row;
    };
    const Case cases[] = {
        {"radio1092", QDateTime(QDate(2016, 5, 1), QTime(7, 15, 0)),
         "0|2016-05-01 07:15:00|市电断电报警|0.0|0.0|"},
        {"radio1093", QDateTime(QDate(2016, 5, 1), QTime(0, 0, 0)),
         "0|2016-05-01 00:00:00|市电恢复正常|0.0|0.0|"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        app.UserLevel() = 2;
        open();
        QTest::mouseClick(find<QRadioButton>(c.radio), Qt::LeftButton);
        pick(c.time);
        click("btnOK");
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        expected.push_back(c.row);
        EXPECT_EQ(events(), expected);
        ASSERT_TRUE(dlg->added());
        EXPECT_EQ(dlg->added()->saveTime, c.time.toString("yyyy-MM-dd HH:mm:ss").toStdString());
    }
    EXPECT_EQ(audit(), (std::vector<std::string>{
                           "2|0|2016-05-01 07:15:00|市电断电报警|1",
                           "2|0|2016-05-01 00:00:00|市电恢复正常|1",
                       }));
    EXPECT_TRUE(notifier.messages().empty());
}

// A mains event may be entered for any time, also one still to come.
TEST_F(MainsDialog, FutureTimeIsStored) {
    open();
    pick(QDateTime::currentDateTime().addDays(2));
    click("btnOK");
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(MainsDialog, CancelStoresNothing) {
    open();
    click("btnCancel");
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->added());
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(audit().empty());
}

TEST_F(MainsDialog, FailedWriteIsToldAndTheDialogCloses) {
    {
        DbSession s;
        ASSERT_FALSE(s.db()
                         .Execute("CREATE TRIGGER NoAudit BEFORE INSERT ON Audit_Log BEGIN "
                                  "SELECT RAISE(ABORT, 'read-only'); END")
                         .isNull());
    }
    open();
    click("btnOK");
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "写入报警记录时错误！");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->added());
    // The event went with its audit row.
    EXPECT_TRUE(events().empty());
}

}  // namespace
