// The data records page driven like an operator on a prepared database file: queries of
// every mode and time form, the limit colours, in-place edits, deletes and their audit
// rows, a database locked by another program, long and quoted names.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>

#include "RecordPageFixture.h"
#include "records/CVorn_TH_Main_DataRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_Show_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_State_ChildDlg.h"
#include "records/CellEditCheck.h"
#include "records/RecordChanges.h"
#include "records/RecordQuery.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

const QColor kRed(255, 0, 0);
const QColor kCyan(0, 255, 255);

// 200 characters with both kinds of quotes in them.
std::string longQuotedName() {
    std::string name = "冷库'A'\"北\"";
    while (name.size() < 200) name += "x";
    return name.substr(0, 200);
}

class DataRecordPage : public test::RecordPageFixture<CVorn_TH_Main_DataRecord_ChildDlg> {
protected:
    void SetUp() override {
        RecordPageFixture::SetUp();
        setName(1, "一号库房");
        setName(2, "二号库房");
        setName(3, longQuotedName());
        test::insertSamples({
            {1, "2016-05-01 07:59:59", 20.0, 50.0},
            {1, "2016-05-01 08:00:00", 21.0, 51.0},
            {1, "2016-05-01 09:00:00", 22.0, 52.0},
            {2, "2016-05-01 08:30:00", 23.0, 53.0},
            {3, "2016-05-01 08:45:00", 24.0, 54.0},
            {60, "2016-05-01 08:50:00", 25.0, 55.0},
        });
    }

    void setName(int id, const std::string& name) {
        app.points()[static_cast<std::size_t>(id - 1)].Name = name;
    }

    // Every point, all time: the whole table.
    void queryEverything() {
        setMode("radioSeveralPoints");
        setAllTime(true);
        query();
    }

    std::vector<std::string> idAndTime() {
        std::vector<std::string> out;
        for (int r = 0; r < rows(); ++r)
            out.push_back(cell(r, 1) + " " + cell(r, 3) + " " + cell(r, 4));
        return out;
    }

    void becomeLevel(int level) {
        app.UserLevel() = level;
        page->onUserSwitched(level);
    }
};

}  // namespace

TEST_F(DataRecordPage, QueriesOfEveryModeAndTimeForm) {
    open();
    struct Case {
        const char* what;
        const char* mode;
        bool allTime;
        int single;
        std::set<int> checked;  // rows of the several-points list
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"current point, all time", "radioCurrentPoint", true, 0, {},
         {"1 2016-05-01 07:59:59", "1 2016-05-01 08:00:00", "1 2016-05-01 09:00:00"}},
        {"current point, range", "radioCurrentPoint", false, 0, {},
         {"1 2016-05-01 08:00:00", "1 2016-05-01 09:00:00"}},
        {"single point 2, range", "radioSinglePoint", false, 2, {}, {"2 2016-05-01 08:30:00"}},
        {"single point 60, all time", "radioSinglePoint", true, 60, {}, {"60 2016-05-01 08:50:00"}},
        {"points 1 and 3, range", "radioSeveralPoints", false, 0, {0, 2},
         {"1 2016-05-01 08:00:00", "1 2016-05-01 09:00:00", "3 2016-05-01 08:45:00"}},
        {"point 2 alone, all time", "radioSeveralPoints", true, 0, {1}, {"2 2016-05-01 08:30:00"}},
    };
    for (const Case& c : cases) {
        setMode(c.mode);
        setAllTime(c.allTime);
        setTimes("2016-05-01 08:00:00", "2016-05-01 09:00:00");
        setSingle(c.single);
        setCheckedRows(c.checked);
        query();
        EXPECT_EQ(idAndTime(), c.listed) << c.what;
    }
    // Every row checked: every sample, numbered from 1, in ID then time order.
    setMode("radioSeveralPoints");
    QTest::mouseClick(find<QPushButton>("btnSelectAll"), Qt::LeftButton);
    setAllTime(false);
    setTimes("2016-05-01 08:00:00", "2016-05-01 09:00:00");
    query();
    EXPECT_EQ(columnTexts(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(columnTexts(1), (std::vector<std::string>{"1", "1", "2", "3", "60"}));
    EXPECT_EQ(cell(3, 2), longQuotedName());
    EXPECT_EQ(cell(2, 2), "二号库房");
    EXPECT_TRUE(ops.messages().empty());
}

TEST_F(DataRecordPage, RefusedQueriesSayWhyAndKeepTheList) {
    open();
    queryEverything();
    ASSERT_EQ(rows(), 6);
    struct Case {
        const char* mode;
        const char* start;
        const char* end;
        int single;
        std::set<int> checked;
        const char* message;
        const char* caption;
    };
    const Case cases[] = {
        {"radioCurrentPoint", "2016-05-01 08:00:00", "2016-05-01 08:00:00", 0, {},
         kQueryTimeOrderText, kQueryTimeOrderCaption},
        {"radioSinglePoint", "2016-05-01 08:00:00", "2016-05-01 08:00:01", 0, {},
         kQueryNoSingleText, kQueryCaption},
        {"radioSeveralPoints", "2016-05-01 08:00:00", "2016-05-01 08:00:01", 0, {},
         kQueryNoCheckedText, kQueryCaption},
    };
    setAllTime(false);
    for (const Case& c : cases) {
        setMode(c.mode);
        setTimes(c.start, c.end);
        setSingle(c.single);
        setCheckedRows(c.checked);
        const auto before = ops.messages().size();
        query();
        ASSERT_EQ(ops.messages().size(), before + 1) << c.message;
        EXPECT_EQ(ops.messages().back().text, c.message);
        EXPECT_EQ(ops.messages().back().caption, c.caption);
        EXPECT_EQ(rows(), 6);
    }
}

TEST_F(DataRecordPage, ValuesAtTheLimitsAreRedAndOutsideTheRangeDashes) {
    MonitorPoint& p = app.points()[0];
    p.TempWarnUp = 35.0f;
    p.TempWarnLow = 10.0f;
    p.RHWarnUp = 80.0f;
    p.RHWarnLow = 20.0f;
    ASSERT_TRUE(test::execOn("./THDataBase.mdb", "DELETE FROM TH_Data"));
    test::insertSamples({
        {1, "2016-05-01 08:00:00", 35.0, 50.0},
        {1, "2016-05-01 08:01:00", 34.9, 80.0},
        {1, "2016-05-01 08:02:00", 10.0, 20.0},
        {1, "2016-05-01 08:03:00", 10.1, 79.9},
        {1, "2016-05-01 08:04:00", 125.1, -0.1},
        {1, "2016-05-01 08:05:00", 125.0, 100.0},
    });
    open();
    setAllTime(true);
    query();
    ASSERT_EQ(rows(), 6);
    const std::vector<std::string> temps = {"35.0", "34.9", "10.0", "10.1", "----", "125.0"};
    const std::vector<std::string> rhs = {"50.0", "80.0", "20.0", "79.9", "----", "100.0"};
    const std::vector<QColor> tempColours = {kRed, kCyan, kRed, kCyan, kRed, kRed};
    const std::vector<QColor> rhColours = {kCyan, kRed, kRed, kCyan, kRed, kRed};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(cell(r, 5), temps[r]) << r;
        EXPECT_EQ(cell(r, 6), rhs[r]) << r;
        EXPECT_EQ(textColour(r, 5), tempColours[r]) << r;
        EXPECT_EQ(textColour(r, 6), rhColours[r]) << r;
        EXPECT_EQ(textColour(r, 2), kCyan) << r;
    }
}

TEST_F(DataRecordPage, EditsAreCheckedStoredAndAudited) {
    open();
    queryEverything();
    becomeLevel(2);
    const auto auditBefore = test::auditRows().size();
    struct Case {
        int column;
        const char* text;
        const char* message;  // empty: stored
        const char* shown;
    };
    const Case cases[] = {
        {5, "abc", kEditNotNumberText, "21.0"},
        {5, "1.2.3", kEditNotNumberText, "21.0"},
        {5, "--1", kEditNotNumberText, "21.0"},
        {5, "130", kEditTempRangeText, "21.0"},
        {6, "100.5", kEditRHRangeText, "51.0"},
        {2, "新名字", kEditColumnText, "一号库房"},
        {5, "12.5", "", "12.5"},
        {6, "33.33", "", "33.3"},
    };
    for (const Case& c : cases) {
        const auto messagesBefore = ops.messages().size();
        editCell(1, c.column, QString::fromUtf8(c.text));
        if (*c.message) {
            ASSERT_EQ(ops.messages().size(), messagesBefore + 1) << c.text;
            EXPECT_EQ(ops.messages().back().text, c.message);
        } else {
            EXPECT_EQ(ops.messages().size(), messagesBefore) << c.text;
        }
        EXPECT_EQ(cell(1, c.column), c.shown) << c.text;
    }
    EXPECT_EQ(test::tableRows("TH_Data")[1], "1|2016-05-01 08:00:00|12.5|33.3");
    const auto audit = test::auditRows();
    ASSERT_EQ(audit.size(), auditBefore + 2);
    EXPECT_EQ(audit[auditBefore].entry.action, audit::kEditRecord);
    EXPECT_EQ(audit[auditBefore].entry.oldValue, "21.0/51.0");
    EXPECT_EQ(audit[auditBefore].entry.newValue, "12.5/51.0");
    EXPECT_EQ(audit[auditBefore + 1].entry.oldValue, "12.5/51.0");
    EXPECT_EQ(audit[auditBefore + 1].entry.newValue, "12.5/33.3");
    EXPECT_EQ(audit[auditBefore + 1].entry.saveTime, "2016-05-01 08:00:00");
    EXPECT_EQ(audit[auditBefore + 1].entry.userLevel, 2);
}

TEST_F(DataRecordPage, EditingFollowsTheUserLevel) {
    open();
    queryEverything();
    EXPECT_FALSE(list()->editingEnabled());
    becomeLevel(2);
    EXPECT_TRUE(list()->editingEnabled());
    becomeLevel(1);
    EXPECT_FALSE(list()->editingEnabled());
}

// A cell whose other value shows "----" still stores that value as it was.
TEST_F(DataRecordPage, EditNextToADashedCellKeepsTheStoredValue) {
    ASSERT_TRUE(test::execOn("./THDataBase.mdb", "DELETE FROM TH_Data"));
    test::insertSamples({{1, "2016-05-01 08:00:00", -100.0, 55.0}});
    open();
    setAllTime(true);
    query();
    becomeLevel(2);
    ASSERT_EQ(cell(0, 5), "----");
    editCell(0, 6, "44");
    EXPECT_EQ(test::tableRows("TH_Data"),
              (std::vector<std::string>{"1|2016-05-01 08:00:00|-100.0|44.0"}));
}

TEST_F(DataRecordPage, TheMenuIsForLevelTwoOnly) {
    open();
    queryEverything();
    for (int level : {0, 1}) {
        becomeLevel(level);
        EXPECT_FALSE(rightClick(2)) << level;
        EXPECT_EQ(frame()->selItem(), 2);
    }
    becomeLevel(2);
    EXPECT_TRUE(rightClick(4));
    EXPECT_EQ(frame()->selItem(), 4);
    EXPECT_TRUE(rightClick(-1));
    EXPECT_EQ(frame()->selItem(), -1);
    EXPECT_TRUE(ops.questions().empty());
}

TEST_F(DataRecordPage, DeleteSelectedAsksAndRenumbers) {
    open();
    queryEverything();
    becomeLevel(2);
    const auto samples = test::tableRows("TH_Data");
    ops.answerNext(false);
    EXPECT_TRUE(rightClick(1, "actDeleteSelected"));
    ASSERT_EQ(ops.questions().size(), 1u);
    EXPECT_EQ(ops.questions()[0].text, kDeleteDataQuestion);
    EXPECT_EQ(ops.questions()[0].caption, kNoticeCaption);
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(test::tableRows("TH_Data"), samples);

    const auto auditBefore = test::auditRows().size();
    ops.answerNext(true);
    EXPECT_TRUE(rightClick(1, "actDeleteSelected"));
    EXPECT_EQ(idAndTime(),
              (std::vector<std::string>{"1 2016-05-01 07:59:59", "1 2016-05-01 09:00:00",
                                        "2 2016-05-01 08:30:00", "3 2016-05-01 08:45:00",
                                        "60 2016-05-01 08:50:00"}));
    EXPECT_EQ(columnTexts(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(test::tableRows("TH_Data").size(), samples.size() - 1);
    const auto audit = test::auditRows();
    ASSERT_EQ(audit.size(), auditBefore + 1);
    EXPECT_EQ(audit.back().entry.action, audit::kDeleteRecord);
    EXPECT_EQ(audit.back().entry.oldValue, "21.0/51.0");
    EXPECT_EQ(audit.back().entry.rowCount, 1);

    // The long quoted name finds its point; a point above 50 leaves the list only.
    ops.answerNext(true);
    EXPECT_TRUE(rightClick(3, "actDeleteSelected"));
    ops.answerNext(true);
    EXPECT_TRUE(rightClick(3, "actDeleteSelected"));
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(test::tableRows("TH_Data"),
              (std::vector<std::string>{"1|2016-05-01 07:59:59|20.0|50.0",
                                        "1|2016-05-01 09:00:00|22.0|52.0",
                                        "2|2016-05-01 08:30:00|23.0|53.0",
                                        "60|2016-05-01 08:50:00|25.0|55.0"}));
}

TEST_F(DataRecordPage, ASharedNameDeletesTheSampleOfTheLowerPoint) {
    setName(7, "二号库房");  // point 2 has it too
    test::insertSamples({{2, "2016-05-01 10:00:00", 1.0, 2.0}, {7, "2016-05-01 10:00:00", 3.0, 4.0}});
    open();
    queryEverything();
    becomeLevel(2);
    int row7 = -1;
    for (int r = 0; r < rows(); ++r)
        if (cell(r, 1) == "7")
            row7 = r;
    ASSERT_GE(row7, 0);
    ops.answerNext(true);
    EXPECT_TRUE(rightClick(row7, "actDeleteSelected"));
    const auto samples = test::tableRows("TH_Data");
    EXPECT_NE(std::find(samples.begin(), samples.end(), "7|2016-05-01 10:00:00|3.0|4.0"),
              samples.end());
    EXPECT_EQ(std::find(samples.begin(), samples.end(), "2|2016-05-01 10:00:00|1.0|2.0"),
              samples.end());
}

TEST_F(DataRecordPage, RangeDeleteOfOnePointBothEndsIncluded) {
    open();
    queryEverything();
    becomeLevel(2);
    auto seen = test::handleNextModal([](QWidget* dlg) {
        dlg->findChild<QRadioButton*>("radio1068")->click();
        dlg->findChild<QComboBox*>("combo1157")->setCurrentIndex(0);  // point 1
        const QDate day(2016, 5, 1);
        dlg->findChild<QDateEdit*>("date1174")->setDate(day);
        dlg->findChild<QTimeEdit*>("time1176")->setTime(QTime(8, 0, 0));
        dlg->findChild<QDateEdit*>("date1175")->setDate(day);
        dlg->findChild<QTimeEdit*>("time1177")->setTime(QTime(9, 0, 0));
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(rightClick(0, "actDeleteRange"));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(idAndTime(),
              (std::vector<std::string>{"1 2016-05-01 07:59:59", "2 2016-05-01 08:30:00",
                                        "3 2016-05-01 08:45:00", "60 2016-05-01 08:50:00"}));
    EXPECT_EQ(columnTexts(0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(test::tableRows("TH_Data").size(), 4u);
    EXPECT_EQ(test::auditRows().back().entry.action, audit::kDeleteRange);
    EXPECT_EQ(test::auditRows().back().entry.saveTime,
              "2016-05-01 08:00:00 ~ 2016-05-01 09:00:00");
}

TEST_F(DataRecordPage, DeleteAllAsksThenEmptiesListAndTable) {
    open();
    queryEverything();
    becomeLevel(2);
    ops.answerNext(false);
    EXPECT_TRUE(rightClick(0, "actDeleteAll"));
    EXPECT_EQ(ops.questions().back().text, kClearDataQuestion);
    EXPECT_EQ(rows(), 6);
    ops.answerNext(true);
    EXPECT_TRUE(rightClick(0, "actDeleteAll"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(test::tableRows("TH_Data").empty());
    EXPECT_EQ(test::auditRows().back().entry.action, audit::kDeleteAll);
    EXPECT_EQ(test::auditRows().back().entry.rowCount, 6);
    EXPECT_TRUE(ops.messages().empty());
}

// Another program holds the write lock: the Part's messages, nothing stored, and the
// window keeps painting while each change waits for the lock.
TEST_F(DataRecordPage, ALockedDatabaseStoresNothingAndTheWindowGoesOn) {
    open();
    queryEverything();
    becomeLevel(2);
    const auto samples = test::tableRows("TH_Data");
    const auto auditBefore = test::auditRows().size();

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (ticks++ > 0)
            longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.restart();
    });
    {
        test::ForeignWriteLock lock("THDataBase.mdb");
        ASSERT_TRUE(lock.held());
        sinceTick.start();
        ticker.start(20);

        const std::string before = cell(1, 5);
        editCell(1, 5, "12.5");
        EXPECT_EQ(ops.messages().back().text, kEditFailedText);
        EXPECT_EQ(cell(1, 5), before) << "the list shows only what is stored";

        ops.answerNext(true);
        EXPECT_TRUE(rightClick(0, "actDeleteAll"));
        EXPECT_EQ(ops.messages().back().text, kClearFailedText);
        EXPECT_EQ(rows(), 6) << "nothing was deleted, so nothing leaves the list";
        ticker.stop();

        // A query only reads: it lists while the lock is held.
        queryEverything();
        EXPECT_EQ(rows(), 6);
    }
    EXPECT_EQ(test::tableRows("TH_Data"), samples);
    EXPECT_EQ(test::auditRows().size(), auditBefore);
    // Two changes waited for the lock about 3 s each; the window ticked all along.
    EXPECT_GT(ticks, 100);
    EXPECT_LT(longestGap, 500);
}

// A program that keeps even readers out: the query's worker waits for the file, the
// window does not, and the Part's message follows.
TEST_F(DataRecordPage, AQueryOnAFileShutByAnotherProgramSaysSo) {
    open();
    queryEverything();
    ASSERT_EQ(rows(), 6);
    CloseIdleDbHandles();
    {
        test::ForeignWriteLock lock("THDataBase.mdb", true);
        ASSERT_TRUE(lock.held());
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        sinceTick.start();
        ticker.start(20);
        QTest::mouseClick(queryButton(), Qt::LeftButton);
        EXPECT_FALSE(queryButton()->isEnabled());
        ASSERT_TRUE(test::pumpUntil([&] { return frame()->queryIdle(); }, 20s));
        ticker.stop();
        EXPECT_LT(longestGap, 500);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{"多ID历史记录查询连接数据库错误!"});
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(queryButton()->isEnabled());
}

TEST_F(DataRecordPage, TheQueryButtonWaitsForTheWholeList) {
    test::insertManySamples(30000, 3);
    open();
    setMode("radioSeveralPoints");
    setAllTime(true);
    QTest::mouseClick(queryButton(), Qt::LeftButton);
    EXPECT_FALSE(queryButton()->isEnabled());
    EXPECT_TRUE(frame()->progressLabel()->isVisible());
    ASSERT_TRUE(test::pumpUntil([&] { return frame()->queryIdle(); }, 20s));
    EXPECT_TRUE(queryButton()->isEnabled());
    EXPECT_FALSE(frame()->progressLabel()->isVisible());
    EXPECT_EQ(rows(), 30006);
    EXPECT_EQ(cell(30005, 0), "30006");
}

TEST_F(DataRecordPage, LeavingThePageStopsTheQuery) {
    test::insertManySamples(200000, 1);
    open();
    setAllTime(true);
    QTest::mouseClick(queryButton(), Qt::LeftButton);
    ASSERT_FALSE(queryButton()->isEnabled());
    page->hide();
    EXPECT_TRUE(queryButton()->isEnabled());
    EXPECT_FALSE(frame()->busy());
    // Once the worker is idle its last wake is queued; what it brings is dropped.
    ASSERT_TRUE(test::pumpUntil([&] { return frame()->queryIdle(); }));
    QApplication::processEvents();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(ops.messages().empty());

    // Back on the page, a query lists every row.
    page->show();
    query();
    EXPECT_EQ(rows(), 200003);  // and the three of the fixture
}

TEST_F(DataRecordPage, EachSlideOutPresetsTheTimes) {
    open();
    auto* p = panel();
    EXPECT_EQ(p->width(), RecordPageContainer::kSlidInWidth);
    for (int round = 0; round < 2; ++round) {
        p->OnMouseHover();
        EXPECT_TRUE(p->expanded());
        EXPECT_EQ(p->width(), RecordPageContainer::kSlidOutWidth);
        EXPECT_EQ(frame()->width(), page->width() - RecordPageContainer::kSlidOutWidth);
        const QDateTime now = QDateTime::currentDateTime();
        EXPECT_EQ(find<QDateEdit>("dateStart")->date(), now.date());
        EXPECT_EQ(find<QTimeEdit>("timeStart")->time(), QTime(0, 0, 0));
        EXPECT_EQ(find<QDateEdit>("dateEnd")->date(), now.date());
        EXPECT_LE(std::abs(find<QTimeEdit>("timeEnd")->time().secsTo(now.time())), 2);
        setTimes("2001-01-01 01:01:01", "2002-02-02 02:02:02");
        QCursor::setPos(page->mapToGlobal(QPoint(10, 10)));
        p->OnMouseLeave();
        EXPECT_FALSE(p->expanded());
        EXPECT_EQ(p->width(), RecordPageContainer::kSlidInWidth);
    }
}

TEST_F(DataRecordPage, RestoreIsForLevelTwo) {
    open();
    EXPECT_FALSE(find<QPushButton>("btnRestore")->isVisibleTo(panel()));
    becomeLevel(2);
    EXPECT_TRUE(find<QPushButton>("btnRestore")->isVisibleTo(panel()));
}

TEST_F(DataRecordPage, AddDataOpensTheEntryDialogAndLeavesTheList) {
    open();
    queryEverything();
    becomeLevel(2);
    QString opened;
    auto seen = test::handleNextModal([&](QWidget* dlg) { opened = dlg->objectName(); });
    EXPECT_TRUE(rightClick(0, "actAddData"));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(opened, "CVorn_TH_DataAddDlg");
    EXPECT_EQ(rows(), 6);
}
