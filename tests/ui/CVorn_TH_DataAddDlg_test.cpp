// The manual entry dialog driven like an operator, on a real database file.
#include "records/CVorn_TH_DataAddDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <cstdlib>
#include <functional>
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

// Three accounts with their passwords, used to create a fresh database file for each test.
const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};

// Each test creates a database file with the audit schema and loads the points. It then gives
// points()[2] limits of 10–30 °C and 20–80 %RH and sets level 2. Combo entry 0 is the prompt, so
// entry 3 selects points()[2].
class DataAddDialog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(MainDbPath(), kPasswords, error)) << error;
        {
            DbSession s;
            ASSERT_TRUE(s.ok());
            ASSERT_TRUE(EnsureAuditSchema(s.db()));
        }
        ASSERT_TRUE(app.LoadPoints());
        // A value equal to a limit counts as an alarm: 30 °C against an upper limit of 30 gives
        // 温度上限报警 with difference 0.0.
        MonitorPoint& p = app.points()[2];
        p.TempWarnLow = 10.0f;
        p.TempWarnUp = 30.0f;
        p.RHWarnLow = 20.0f;
        p.RHWarnUp = 80.0f;
        app.UserLevel() = 2;
    }

    void open() {
        dlg = std::make_unique<CVorn_TH_DataAddDlg>(app);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    template <typename W = QLineEdit>
    W* find(const char* name) {
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void type(const char* edit, const QString& text) { test::typeInto(find(edit), text); }
    void pick(const char* date, const char* time, const QDateTime& t) {
        find<QDateEdit>(date)->setDate(t.date());
        find<QTimeEdit>(time)->setTime(t.time());
    }
    void choosePoint(int entry) { find<QComboBox>("combo1157")->setCurrentIndex(entry); }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }

    // Selected columns of each row are joined with '|'. A null recordset yields an empty list.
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
    std::vector<std::string> samples() {
        return rows("SELECT * FROM TH_Data ORDER BY SaveTime",
                    {"ID", "SaveTime", "Temperature", "RH", "EntrySource"});
    }
    std::vector<std::string> alarms() {
        return rows("SELECT * FROM Alarm_Data ORDER BY SaveTime",
                    {"ID", "SaveTime", "Alarm_Event", "D_Value"});
    }
    std::vector<std::string> audit() {
        // Only actions beginning with 添加 are read, so audit rows written for other actions do not
        // affect the expected lists.
        return rows("SELECT * FROM Audit_Log WHERE Action LIKE '添加%' ORDER BY Seq",
                    {"Action", "PointID", "SaveTime", "NewValue", "RowCount"});
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : notifier.messages()) out.push_back(m.text);
        return out;
    }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
    std::unique_ptr<CVorn_TH_DataAddDlg> dlg;
};

TEST_F(DataAddDialog, OpensWithThePromptAndFiftyPoints) {
    // A 200-character name with quotes and a CJK character checks that the combo shows it
    // unchanged and does not widen the dialog.
    app.points()[1].Name = std::string(200, 'N') + "\"'库";
    open();
    EXPECT_EQ(dlg->windowTitle(), "Dialog");
    auto* points = find<QComboBox>("combo1157");
    // 51 entries: the prompt plus 50 points.
    ASSERT_EQ(points->count(), 51);
    EXPECT_EQ(points->currentIndex(), 0);
    EXPECT_EQ(points->itemText(0), QString::fromUtf8("请选择监测点"));
    EXPECT_EQ(points->itemText(1), QString::fromStdString(app.points()[0].Name));
    EXPECT_EQ(points->itemText(2).toStdString(), app.points()[1].Name);
    EXPECT_EQ(points->itemText(50), QString::fromStdString(app.points()[49].Name));
    // A long name does not stretch the dialog.
    EXPECT_LT(dlg->width(), 900);

    // The value fields start at 0 and the interval field at 30.
    for (const char* edit :
         {"edit1007", "edit1008", "edit1012", "edit1013", "edit1014", "edit1015"})
        EXPECT_EQ(find(edit)->text(), "0") << edit;
    EXPECT_EQ(find("edit1011")->text(), "30");
    EXPECT_EQ(find<QPushButton>("btn1024")->text(), QString::fromUtf8("添加"));
    EXPECT_EQ(find<QPushButton>("btn1025")->text(), QString::fromUtf8("添加"));
    const QDateTime now = QDateTime::currentDateTime();
    for (auto [date, time] : {std::pair{"date1172", "time1173"}, std::pair{"date1174", "time1175"},
                              std::pair{"date1176", "time1177"}}) {
        const QDateTime shown(find<QDateEdit>(date)->date(), find<QTimeEdit>(time)->time());
        // Each of the three date/time pickers starts within a minute of now.
        EXPECT_LE(std::abs(shown.secsTo(now)), 60) << date;
    }
}

// Midnight 00:00:00 is expected to be stored as 00:00:01, and humidity 50.04 as 50.0. Temperature
// 30 hits the upper limit, so an alarm row and a second audit row are written.
TEST_F(DataAddDialog, SingleSampleIsStoredAndTheDialogStaysOpen) {
    open();
    choosePoint(3);
    pick("date1172", "time1173", QDateTime(QDate(2016, 5, 1), QTime(0, 0, 0)));
    type("edit1007", "30");
    type("edit1008", "50.04");
    click("btn1024");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(notifier.messages().empty());
    EXPECT_EQ(samples(), std::vector<std::string>{"3|2016-05-01 00:00:01|30.0|50.0|手工录入"});
    EXPECT_EQ(alarms(), std::vector<std::string>{"3|2016-05-01 00:00:01|温度上限报警|0.0/Normal"});
    EXPECT_EQ(audit(), (std::vector<std::string>{
                           "添加数据|3|2016-05-01 00:00:01|30.0/50.0|1",
                           "添加报警记录|3|2016-05-01 00:00:01|温度上限报警 0.0/Normal|1",
                       }));
    ASSERT_EQ(dlg->added().size(), 1u);
    EXPECT_EQ(dlg->added()[0].saveTime, "2016-05-01 00:00:01");

    // A second add in the same dialog; OK then only closes it.
    pick("date1172", "time1173", QDateTime(QDate(2016, 5, 1), QTime(12, 0, 5)));
    type("edit1007", "20");
    click("btn1024");
    EXPECT_EQ(samples().size(), 2u);
    EXPECT_EQ(dlg->added().size(), 2u);
    // OK closes with Accepted and writes nothing more; the count stays at 2.
    click("btnOK");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(samples().size(), 2u);
}

// 08:00 to 09:00 at a 30-minute interval includes both ends: 08:00, 08:30 and 09:00, i.e. 3
// samples. The whole series is one audit row showing the range and a count of 3.
TEST_F(DataAddDialog, SeriesOfThreeSamplesWithTheirAlarmEvents) {
    open();
    choosePoint(3);
    pick("date1174", "time1175", QDateTime(QDate(2016, 5, 1), QTime(8, 0, 0)));
    pick("date1176", "time1177", QDateTime(QDate(2016, 5, 1), QTime(9, 0, 0)));
    type("edit1011", "30");
    type("edit1012", "30");
    type("edit1013", "50");
    click("btn1025");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(notifier.messages().empty());
    EXPECT_EQ(samples(), (std::vector<std::string>{
                             "3|2016-05-01 08:00:00|30.0|50.0|手工录入",
                             "3|2016-05-01 08:30:00|30.0|50.0|手工录入",
                             "3|2016-05-01 09:00:00|30.0|50.0|手工录入",
                         }));
    EXPECT_EQ(alarms(), (std::vector<std::string>{
                            "3|2016-05-01 08:00:00|温度上限报警|0.0/Normal",
                            "3|2016-05-01 08:30:00|温度上限报警|0.0/Normal",
                            "3|2016-05-01 09:00:00|温度上限报警|0.0/Normal",
                        }));
    EXPECT_EQ(audit(), std::vector<std::string>{
                           "添加连续数据|3|2016-05-01 08:00:00 ~ 2016-05-01 09:00:00|30.0/50.0|3"});
    EXPECT_EQ(dlg->added().size(), 3u);
}

// 24 hours at 10 minutes is 144 steps, plus the start, giving 145 samples. Variations 0.5 and 2
// around 20 °C and 50 % keep every value within [19.5, 20.4] and [48.0, 51.9], inside the point's
// limits, so none alarms.
TEST_F(DataAddDialog, VariedSeriesStaysInItsBand) {
    open();
    choosePoint(3);
    pick("date1174", "time1175", QDateTime(QDate(2016, 5, 1), QTime(8, 0, 0)));
    pick("date1176", "time1177", QDateTime(QDate(2016, 5, 2), QTime(8, 0, 0)));
    type("edit1011", "10");
    type("edit1012", "20");
    type("edit1013", "50");
    type("edit1014", "0.5");
    type("edit1015", "2");
    click("btn1025");
    const auto& added = dlg->added();
    ASSERT_EQ(added.size(), 145u);
    for (const auto& s : added) {
        EXPECT_GE(s.temperature, 19.5 - 1e-9);
        EXPECT_LE(s.temperature, 20.4 + 1e-9);
        EXPECT_GE(s.humidity, 48.0 - 1e-9);
        EXPECT_LE(s.humidity, 51.9 + 1e-9);
        EXPECT_FALSE(s.alarm);
    }
    EXPECT_EQ(samples().size(), 145u);
}

// Every refusal names its problem, stores nothing, keeps the dialog open and puts the
// cursor on the field to correct.
TEST_F(DataAddDialog, RefusedInputStoresNothing) {
    // Computed once so every case that needs a future time sees the same one.
    const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* button;
        const char* message;
        const char* focus;
    };
    const std::vector<Case> cases = {
        {"single without a point", [] {}, "btn1024", "请选择监测点！", "combo1157"},
        {"single in the future",
         [&] {
             choosePoint(3);
             pick("date1172", "time1173", tomorrow);
         },
         "btn1024", "请选择正确的时间!\r\n补数据时间不能大于当前时间!", "date1172"},
        {"text in the temperature cell",
         [this] {
             choosePoint(3);
             type("edit1007", "abc");
         },
         "btn1024", "请输入一个数字。", "edit1007"},
        {"series without a point", [] {}, "btn1025", "请选择监测点！", "combo1157"},
        {"series end before start",
         [this] {
             choosePoint(3);
             pick("date1174", "time1175", QDateTime(QDate(2016, 5, 1), QTime(9, 0, 0)));
             pick("date1176", "time1177", QDateTime(QDate(2016, 5, 1), QTime(8, 0, 0)));
         },
         "btn1025", "请选择正确的时间!\r\n开始时间必须在结束时间之前!", "date1174"},
        {"series end in the future",
         [&] {
             choosePoint(3);
             pick("date1174", "time1175", QDateTime(QDate(2016, 5, 1), QTime(8, 0, 0)));
             pick("date1176", "time1177", tomorrow);
         },
         "btn1025", "请选择正确的时间!\r\n结束时间不能大于当前时间!", "date1176"},
        {"series interval 0",
         [this] {
             choosePoint(3);
             pick("date1174", "time1175", QDateTime(QDate(2016, 5, 1), QTime(8, 0, 0)));
             pick("date1176", "time1177", QDateTime(QDate(2016, 5, 1), QTime(9, 0, 0)));
             type("edit1011", "0");
         },
         "btn1025", kIntervalText, "edit1011"},
        {"series of years at one minute",
         [this] {
             choosePoint(3);
             pick("date1174", "time1175", QDateTime(QDate(2010, 1, 1), QTime(0, 0, 0)));
             pick("date1176", "time1177", QDateTime(QDate(2016, 1, 1), QTime(0, 0, 0)));
             type("edit1011", "1");
         },
         "btn1025", kTooManySamplesText, "edit1011"},
        {"text in the humidity cell",
         [this] {
             choosePoint(3);
             type("edit1013", QString::fromUtf8("五十"));
         },
         "btn1025", "请输入一个数字。", "edit1013"},
        {"negative variation",
         [this] {
             choosePoint(3);
             pick("date1174", "time1175", QDateTime(QDate(2016, 5, 1), QTime(8, 0, 0)));
             pick("date1176", "time1177", QDateTime(QDate(2016, 5, 1), QTime(9, 0, 0)));
             type("edit1014", "-1");
         },
         "btn1025", kNegativeVariationText, "edit1014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reassigning dlg destroys the previous case's dialog, so each case starts from defaults.
        open();
        c.arrange();
        // Counting first ties the single expected message to this click alone.
        const std::size_t before = notifier.messages().size();
        click(c.button);
        ASSERT_EQ(notifier.messages().size(), before + 1);
        EXPECT_EQ(notifier.messages().back().text, c.message);
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_NE(dlg->focusWidget(), nullptr);
        EXPECT_EQ(dlg->focusWidget()->objectName(), c.focus);
        EXPECT_TRUE(dlg->added().empty());
    }
    // After all cases, no table holds anything from any refused attempt.
    EXPECT_TRUE(samples().empty());
    EXPECT_TRUE(alarms().empty());
    EXPECT_TRUE(audit().empty());
}

// A failed write says so and leaves nothing, not even the samples before the failure.
TEST_F(DataAddDialog, SeriesThatFailsMidwayLeavesNothing) {
    {
        DbSession s;
        // The trigger aborts any insert once TH_Data already holds a row, so the series' second
        // sample fails after the first was written. A non-null recordset means the trigger was
        // created.
        ASSERT_FALSE(
            s.db()
                .Execute("CREATE TRIGGER Full BEFORE INSERT ON TH_Data WHEN (SELECT "
                         "COUNT(*) FROM TH_Data) >= 1 BEGIN SELECT RAISE(ABORT, 'full'); END")
                .isNull());
    }
    open();
    choosePoint(3);
    pick("date1174", "time1175", QDateTime(QDate(2016, 5, 1), QTime(8, 0, 0)));
    pick("date1176", "time1177", QDateTime(QDate(2016, 5, 1), QTime(9, 0, 0)));
    // At 30 °C every sample would also alarm, so the alarm table checks that those rows were
    // undone too.
    type("edit1012", "30");
    click("btn1025");
    EXPECT_EQ(messages(), std::vector<std::string>{"写入实时温湿度数据时错误"});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->added().empty());
    EXPECT_TRUE(samples().empty());
    EXPECT_TRUE(alarms().empty());
    // Nothing from the failed series remains in the samples, alarms or audit log.
    EXPECT_TRUE(audit().empty());
}

}  // namespace
