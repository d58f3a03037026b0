// The alarm records page driven like an operator on a prepared database file: mains
// rows, the several-points query, the five seconds before the next query, deletes.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QTimeEdit>

#include "RecordPageFixture.h"
#include "records/CVorn_TH_Main_AlarmRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_AlarmRecord_Show_ChildDlg.h"
#include "records/CVorn_TH_Main_AlarmRecord_State_ChildDlg.h"
#include "records/RecordChanges.h"
#include "records/RecordQuery.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

class AlarmRecordPage : public test::RecordPageFixture<CVorn_TH_Main_AlarmRecord_ChildDlg> {
protected:
    void SetUp() override {
        RecordPageFixture::SetUp();
        app.settings().PointCount = 3;
        app.points()[0].Name = "一号";
        app.points()[1].Name = "二号";
        app.points()[2].Name = "三号'\"";
        MonitorPoint& p = app.points()[0];
        p.TempWarnUp = 30.0f;
        p.TempWarnLow = 10.0f;
        p.RHWarnUp = 80.0f;
        p.RHWarnLow = 20.0f;
        test::insertAlarms({
            {0, "2016-05-01 08:10:00", "市电断电报警", 0, 0, ""},
            {1, "2016-05-01 08:20:00", "温度上限报警", 30.0, 50.0, "0.0/Normal"},
            {1, "2016-05-01 08:25:00", "温度报警解除", 25.0, 50.0, ""},
            {2, "2016-05-01 08:30:00", "温度上限报警", 31.5, 50.0, "1.5/Normal"},
            {3, "2016-05-01 08:40:00", "温度上限报警", 130.0, 50.0, "30.0/Normal"},
            {1, "2016-05-01 09:30:00", "湿度下限报警", 20.0, 19.0, "Normal/-1.0"},
        });
    }

    std::vector<std::string> nameAndTime() {
        std::vector<std::string> out;
        for (int r = 0; r < rows(); ++r) out.push_back(cell(r, 1) + " " + cell(r, 3));
        return out;
    }

    // A query, and the five seconds after it, which the test does not wait for.
    void queryAndRelease() {
        query();
        ASSERT_TRUE(frame()->reenableTimer()->isActive());
        frame()->reenableTimer()->start(0);
        ASSERT_TRUE(test::pumpUntil([&] { return queryButton()->isEnabled(); }));
        frame()->reenableTimer()->setInterval(CVorn_TH_Main_AlarmRecord_Show_ChildDlg::kReenableDelayMs);
    }

    void becomeLevel(int level) {
        app.UserLevel() = level;
        page->onUserSwitched(level);
    }
};

}  // namespace

TEST_F(AlarmRecordPage, SelectorsOfferTheMainsAndThePointsServed) {
    open();
    auto* single = find<QComboBox>("comboPoint");
    ASSERT_EQ(single->count(), 5);
    EXPECT_EQ(single->itemText(0), QString::fromUtf8("请选择监测点"));
    EXPECT_EQ(single->itemText(1), QString::fromUtf8("市电报警"));
    EXPECT_EQ(single->itemText(4), QString::fromUtf8("三号'\""));
    EXPECT_FALSE(single->isEnabled());
    auto* several = find<QTreeWidget>("listPoints");
    ASSERT_EQ(several->topLevelItemCount(), 4);
    EXPECT_EQ(several->topLevelItem(0)->text(1), "");
    EXPECT_EQ(several->topLevelItem(0)->text(2), QString::fromUtf8("市电报警"));
    EXPECT_EQ(several->topLevelItem(3)->text(1), "3");
    EXPECT_TRUE(several->isEnabled());
    EXPECT_EQ(panel()->mode(), kAlarmSeveralPoints);
}

TEST_F(AlarmRecordPage, SeveralPointsListExactlyTheCheckedOnes) {
    open();
    struct Case {
        const char* what;
        bool allTime;
        std::set<int> checked;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"mains only", true, {0}, {"市电状态监测 08:10:00"}},
        {"all but point 2, all time", true, {0, 1, 3},
         {"市电状态监测 08:10:00", "一号 08:20:00", "一号 08:25:00", "一号 09:30:00",
          "三号'\" 08:40:00"}},
        {"all but point 2, range", false, {0, 1, 3},
         {"市电状态监测 08:10:00", "一号 08:20:00", "一号 08:25:00", "三号'\" 08:40:00"}},
    };
    for (const Case& c : cases) {
        setAllTime(c.allTime);
        setTimes("2016-05-01 08:10:00", "2016-05-01 08:40:00");
        setCheckedRows(c.checked);
        queryAndRelease();
        EXPECT_EQ(nameAndTime(), c.listed) << c.what;
    }
}

TEST_F(AlarmRecordPage, MainsAndClearedEventsLeaveTheValueColumnsEmpty) {
    open();
    setAllTime(true);
    queryAndRelease();
    ASSERT_EQ(rows(), 6);
    struct Expect {
        const char* event;
        const char* t;
        const char* h;
        const char* d;
    };
    const Expect expect[] = {
        {"市电断电报警", "", "", ""},
        {"温度上限报警", "30.0", "50.0", "0.0/Normal"},
        {"温度报警解除", "", "", ""},
        {"湿度下限报警", "20.0", "19.0", "Normal/-1.0"},
        {"温度上限报警", "31.5", "50.0", "1.5/Normal"},
        {"温度上限报警", "130.0", "50.0", "30.0/Normal"},  // no "----" on this page
    };
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(cell(r, 0), std::to_string(r + 1));
        EXPECT_EQ(cell(r, 4), expect[r].event) << r;
        EXPECT_EQ(cell(r, 5), expect[r].t) << r;
        EXPECT_EQ(cell(r, 6), expect[r].h) << r;
        EXPECT_EQ(cell(r, 7), expect[r].d) << r;
    }
    // A value at a limit is red; the list's own text colour elsewhere.
    EXPECT_EQ(textColour(1, 5), QColor(255, 0, 0));
    EXPECT_EQ(textColour(1, 6), QColor(0, 255, 255));
    EXPECT_EQ(textColour(3, 6), QColor(255, 0, 0));
    EXPECT_EQ(textColour(0, 1), QColor(230, 230, 230));
    EXPECT_EQ(textColour(0, 5), QColor(230, 230, 230));
}

TEST_F(AlarmRecordPage, RefusalsCheckThePointBeforeTheTime) {
    open();
    setMode("radioSinglePoint");
    setTimes("2016-05-01 09:00:00", "2016-05-01 08:00:00");
    query();
    EXPECT_EQ(ops.messages().back().text, kQueryNoSingleText);
    EXPECT_EQ(ops.messages().back().caption, kQueryCaption);
    setSingle(1);
    query();
    EXPECT_EQ(ops.messages().back().text, kQueryTimeOrderText);
    setMode("radioSeveralPoints");
    QTest::mouseClick(find<QPushButton>("btnClearAll"), Qt::LeftButton);
    query();
    EXPECT_EQ(ops.messages().back().text, kQueryNoCheckedText);
    EXPECT_EQ(rows(), 0);
}

TEST_F(AlarmRecordPage, TheNextQueryWaitsFiveSecondsAfterTheList) {
    open();
    setMode("radioSinglePoint");
    setSingle(1);  // the mains events
    setAllTime(true);
    query();
    EXPECT_EQ(nameAndTime(), (std::vector<std::string>{"市电状态监测 08:10:00"}));
    EXPECT_FALSE(queryButton()->isEnabled());
    const QTimer* t = frame()->reenableTimer();
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->interval(), 5000);
    EXPECT_GT(t->remainingTime(), 4000);
    ASSERT_TRUE(test::pumpUntil([&] { return queryButton()->isEnabled(); }, 7s));
}

TEST_F(AlarmRecordPage, EditingStaysOffForEveryLevel) {
    open();
    becomeLevel(2);
    EXPECT_FALSE(list()->editingEnabled());
    EXPECT_EQ(list()->defaultTextColor(), QColor(230, 230, 230));
}

TEST_F(AlarmRecordPage, DeleteSelectedMainsEvent) {
    open();
    setAllTime(true);
    queryAndRelease();
    becomeLevel(2);
    ops.answerNext(true);
    EXPECT_TRUE(rightClick(0, "actDeleteSelected"));
    EXPECT_EQ(ops.questions().back().text, kDeleteAlarmQuestion);
    EXPECT_EQ(ops.questions().back().caption, kNoticeCaption);
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(test::tableRows("Alarm_Data").size(), 5u);
    const auto last = test::auditRows().back();
    EXPECT_EQ(last.entry.action, audit::kDeleteAlarm);
    EXPECT_EQ(last.entry.pointId, 0);
    EXPECT_EQ(last.entry.oldValue, "市电断电报警");
}

TEST_F(AlarmRecordPage, ARangeDeleteTheDatabaseRefusedLeavesTheList) {
    open();
    setAllTime(true);
    queryAndRelease();
    becomeLevel(2);
    const auto alarms = test::tableRows("Alarm_Data");
    const auto listed = nameAndTime();
    auto seen = test::handleNextModal(
        [](QWidget* dlg) {
            dlg->findChild<QRadioButton*>("radio1068")->click();
            dlg->findChild<QComboBox*>("combo1157")->setCurrentIndex(0);  // 一号
            const QDate day(2016, 5, 1);
            dlg->findChild<QDateEdit*>("date1174")->setDate(day);
            dlg->findChild<QTimeEdit*>("time1176")->setTime(QTime(8, 20, 0));
            dlg->findChild<QDateEdit*>("date1175")->setDate(day);
            dlg->findChild<QTimeEdit*>("time1177")->setTime(QTime(9, 30, 0));
            QTest::mouseClick(dlg->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        },
        10s);
    {
        test::ForeignWriteLock lock("THDataBase.mdb");
        ASSERT_TRUE(lock.held());
        EXPECT_TRUE(rightClick(0, "actDeleteRange"));
    }
    EXPECT_TRUE(*seen);
    EXPECT_EQ(ops.messages().back().text, kRangeAlarmFailedText);
    EXPECT_EQ(nameAndTime(), listed) << "the list shows what the database still holds";
    EXPECT_EQ(test::tableRows("Alarm_Data"), alarms);
}

TEST_F(AlarmRecordPage, DeleteAllAndAddMains) {
    open();
    setAllTime(true);
    queryAndRelease();
    becomeLevel(2);
    QString opened;
    auto seen = test::handleNextModal([&](QWidget* dlg) { opened = dlg->objectName(); });
    EXPECT_TRUE(rightClick(0, "actAddMainsAlarm"));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(opened, "CVorn_TH_AlarmDataAddDlg");
    EXPECT_EQ(rows(), 6);

    ops.answerNext(true);
    EXPECT_TRUE(rightClick(0, "actDeleteAll"));
    EXPECT_EQ(ops.questions().back().text, kClearAlarmQuestion);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(test::tableRows("Alarm_Data").empty());
    EXPECT_EQ(test::auditRows().back().entry.action, audit::kDeleteAlarmAll);
}

TEST_F(AlarmRecordPage, SlideOutShowsTheLastThirtyDays) {
    open();
    panel()->OnMouseHover();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start(find<QDateEdit>("dateStart")->date(), find<QTimeEdit>("timeStart")->time());
    const QDateTime end(find<QDateEdit>("dateEnd")->date(), find<QTimeEdit>("timeEnd")->time());
    EXPECT_LE(std::abs(end.secsTo(now)), 2);
    EXPECT_LE(std::abs(start.secsTo(now.addSecs(-30 * 24 * 3600))), 2);
}
