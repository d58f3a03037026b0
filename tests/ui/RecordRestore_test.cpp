// "导入历史数据" on both records pages, driven like an operator over a real main file
// and its backup: the range dialog, the rows restored, what is said, the progress bar
// and its cancel, and the button's level.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QProgressDialog>
#include <QTimeEdit>
#include <mutex>

#include "RecordPageFixture.h"
#include "db/PrepareDatabaseFiles.h"
#include "records/BackupRestore.h"
#include "records/CVorn_TH_Main_AlarmRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_AlarmRecord_State_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_State_ChildDlg.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

constexpr const char* kMain = "./THDataBase.mdb";
constexpr const char* kStart = "2016-05-01 08:00:00";
constexpr const char* kEnd = "2016-05-01 09:00:00";

template <typename Page>
struct PageOf;
template <>
struct PageOf<CVorn_TH_Main_DataRecord_ChildDlg> {
    static constexpr const char* done = "导入历史数据成功！";
    static constexpr const char* columns = "ID, SaveTime, Temperature, RH, EntrySource";
    static constexpr const char* table = "TH_Data";
    static constexpr const char* order = "ID, SaveTime";
    static constexpr const char* rows =
        "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH, EntrySource) VALUES "
        "(1, '2016-05-01 07:59:59', 10.0, 40.0, ''), (1, '2016-05-01 08:00:00', 11.0, 41.0, ''), "
        "(2, '2016-05-01 08:30:00', 12.0, 42.0, ''), (1, '2016-05-01 09:00:01', 14.0, 44.0, '')";
    static constexpr const char* backupRows =
        "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH, EntrySource) VALUES "
        "(1, '2016-05-01 08:00:00', 21.0, 51.0, ''), (3, '2016-05-01 08:15:00', 22.0, 52.0, "
        "'手工录入'), (1, '2016-05-01 09:30:00', 2.0, 2.0, '')";
};
template <>
struct PageOf<CVorn_TH_Main_AlarmRecord_ChildDlg> {
    static constexpr const char* done = "导入报警记录成功！";
    static constexpr const char* columns = "ID, SaveTime, Alarm_Event, Temperature, RH, D_Value";
    static constexpr const char* table = "Alarm_Data";
    static constexpr const char* order = "ID, SaveTime";
    static constexpr const char* rows =
        "INSERT INTO Alarm_Data (ID, SaveTime, Alarm_Event, Temperature, RH, D_Value) VALUES "
        "(1, '2016-05-01 07:30:00', '温度上限报警', 31.0, 50.0, '1.0/Normal'), "
        "(1, '2016-05-01 08:10:00', '温度上限报警', 32.0, 50.0, '2.0/Normal')";
    static constexpr const char* backupRows =
        "INSERT INTO Alarm_Data (ID, SaveTime, Alarm_Event, Temperature, RH, D_Value) VALUES "
        "(0, '2016-05-01 08:05:00', '市电断电报警', 0.0, 0.0, ''), "
        "(2, '2016-05-01 08:20:00', '湿度下限报警', 20.0, 9.0, 'Normal/-11.0'), "
        "(2, '2016-05-01 09:10:00', '温度上限报警', 40.0, 50.0, '10.0/Normal')";
};

// The rows of the page's table in a file, inside the range or outside it.
template <typename Page>
std::vector<std::string> rowsIn(const std::string& path, bool inside) {
    using P = PageOf<Page>;
    CAdoConnection db;
    std::vector<std::string> out;
    if (!db.ConnectAccess(path, ""))
        return out;
    Recordset rs = db.Execute(std::string("SELECT ") + P::columns + " FROM " + P::table +
                                  " WHERE (SaveTime >= ? AND SaveTime <= ?) = ? ORDER BY " +
                                  P::order,
                              {std::string(kStart), std::string(kEnd), std::int64_t{inside}});
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext()) {
        std::string line;
        for (const std::string& c : rs.columns()) line += rs.get(c) + "|";
        out.push_back(line);
    }
    db.Close();
    return out;
}

template <typename Page>
class RecordRestore : public test::RecordPageFixture<Page> {
protected:
    using P = PageOf<Page>;

    void SetUp() override {
        test::RecordPageFixture<Page>::SetUp();
        test::RecordingNotifier n;
        ASSERT_EQ(PrepareDatabaseFiles(n), DbFilesStatus::Ready);
        backup = BackupDbPath();
        ASSERT_TRUE(test::execOn(kMain, P::rows));
        ASSERT_TRUE(test::execOn(backup, P::backupRows));
        closeAll();
        auditBefore = test::auditRows().size();
    }

    static void closeAll() {
        MainConnection().Close();
        CloseIdleDbHandles();
    }

    void becomeLevel(int level) {
        this->app.UserLevel() = level;
        this->page->onUserSwitched(level);
    }

    // Clicks "导入历史数据"; `range` answers the range dialog (nullptr: it is cancelled).
    // Returns whether the range dialog showed.
    bool clickRestore(std::function<void(QWidget*)> range) {
        auto seen = test::handleNextModal(std::move(range), 2s);
        this->template find<QPushButton>("btnRestore")->click();
        closeAll();
        return *seen;
    }

    // Answers the range dialog with the test's range, then runs `after`.
    static std::function<void(QWidget*)> pickRange(std::function<void()> after = {}) {
        return [after](QWidget* w) {
            ASSERT_EQ(w->objectName(), "CVorn_TH_TimeSelectDlg");
            const QDateTime s = QDateTime::fromString(kStart, "yyyy-MM-dd HH:mm:ss");
            const QDateTime e = QDateTime::fromString(kEnd, "yyyy-MM-dd HH:mm:ss");
            w->findChild<QDateEdit*>("date1148")->setDate(s.date());
            w->findChild<QTimeEdit*>("time1052")->setTime(s.time());
            w->findChild<QDateEdit*>("date1149")->setDate(e.date());
            w->findChild<QTimeEdit*>("time1054")->setTime(e.time());
            if (after)
                after();
            QTest::mouseClick(w->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        };
    }

    std::size_t newAuditRows() { return test::auditRows().size() - auditBefore; }

    std::string backup;
    std::size_t auditBefore = 0;
};

using Pages = ::testing::Types<CVorn_TH_Main_DataRecord_ChildDlg, CVorn_TH_Main_AlarmRecord_ChildDlg>;
TYPED_TEST_SUITE(RecordRestore, Pages);

}  // namespace

TYPED_TEST(RecordRestore, TheChosenRangeHoldsTheBackupsRowsAndThePageSaysSo) {
    this->open();
    this->becomeLevel(2);
    const auto outside = rowsIn<TypeParam>(kMain, false);
    const auto fromBackup = rowsIn<TypeParam>(this->backup, true);
    ASSERT_FALSE(fromBackup.empty());
    ASSERT_NE(rowsIn<TypeParam>(kMain, true), fromBackup);
    EXPECT_TRUE(this->clickRestore(this->pickRange()));
    EXPECT_EQ(this->messages(), std::vector<std::string>{PageOf<TypeParam>::done});
    EXPECT_EQ(rowsIn<TypeParam>(kMain, true), fromBackup);
    EXPECT_EQ(rowsIn<TypeParam>(kMain, false), outside);
    const auto audit = test::auditRows();
    ASSERT_EQ(this->newAuditRows(), 1u);
    EXPECT_EQ(audit.back().entry.action, audit::kRestore);
    EXPECT_EQ(audit.back().entry.saveTime, std::string(kStart) + " ~ " + kEnd);
}

TYPED_TEST(RecordRestore, ACancelledRangeDialogChangesNothingAndSaysNothing) {
    this->open();
    this->becomeLevel(2);
    const auto before = rowsIn<TypeParam>(kMain, true);
    EXPECT_TRUE(this->clickRestore(nullptr));
    EXPECT_TRUE(this->messages().empty());
    EXPECT_EQ(rowsIn<TypeParam>(kMain, true), before);
    EXPECT_EQ(this->newAuditRows(), 0u);
}

TYPED_TEST(RecordRestore, BelowLevelTwoTheHiddenButtonDoesNothing) {
    this->open();
    for (int level : {0, 1}) {
        this->becomeLevel(level);
        EXPECT_FALSE(this->template find<QPushButton>("btnRestore")->isVisibleTo(this->panel()));
        // A range dialog would have been handled before the click returned.
        EXPECT_FALSE(this->clickRestore(this->pickRange())) << level;
    }
    test::pumpFor(2100ms);  // the unused polls end here, not in the next test
    EXPECT_TRUE(this->messages().empty());
    EXPECT_EQ(this->newAuditRows(), 0u);
}

using DataRestore = RecordRestore<CVorn_TH_Main_DataRecord_ChildDlg>;

TEST_F(DataRestore, AFailureIsSaidAndTheRangeStaysAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const std::string& backup)> spoil;
        const char* message;
    };
    // In this order on one page: each case keeps what the one before spoiled.
    const std::vector<Case> cases = {
        {"an insert refused",
         [](const std::string&) {
             ASSERT_TRUE(test::execOn(kMain,
                                      "CREATE TRIGGER t BEFORE INSERT ON TH_Data WHEN NEW.ID = 3 "
                                      "BEGIN SELECT RAISE(ABORT, 'no'); END"));
         },
         "导入备份历史数据时错误"},
        {"backup gone", [](const std::string& b) { std::filesystem::remove(b); },
         "无法读取备份数据库！"},
    };
    open();
    becomeLevel(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t said = messages().size();
        const auto before = rowsIn<CVorn_TH_Main_DataRecord_ChildDlg>(kMain, true);
        c.spoil(backup);
        closeAll();
        EXPECT_TRUE(clickRestore(pickRange()));
        ASSERT_EQ(messages().size(), said + 1);
        EXPECT_EQ(messages().back(), c.message);
        EXPECT_EQ(rowsIn<CVorn_TH_Main_DataRecord_ChildDlg>(kMain, true), before);
        EXPECT_EQ(newAuditRows(), 0u);
    }
}

// Thousands of rows show a progress bar; its cancel leaves the range as it was. The
// window thread holds the database lock until the bar is up, so the restore cannot end
// before the cancel whatever the machine's speed.
TEST_F(DataRestore, ManyRowsShowAProgressBarWhoseCancelLeavesTheRangeAsItWas) {
    ASSERT_TRUE(test::execOn(
        backup,
        "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH) WITH RECURSIVE n(i) AS (SELECT 0 "
        "UNION ALL SELECT i + 1 FROM n WHERE i < 4999) SELECT 5, '2016-05-01 08:30:00', i % 50, "
        "50.0 FROM n"));
    closeAll();
    open();
    becomeLevel(2);
    const auto before = rowsIn<CVorn_TH_Main_DataRecord_ChildDlg>(kMain, true);
    std::unique_lock<DbMutex> held(DbLock());
    QString label, name;
    std::shared_ptr<bool> barSeen;
    // Never a hung test: the lock goes back after a while in any case.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (held.owns_lock())
            held.unlock();
    });
    safety.start(10000);
    EXPECT_TRUE(clickRestore(pickRange([&] {
        barSeen = test::handleNextModal([&](QWidget* w) {
            auto* bar = qobject_cast<QProgressDialog*>(w);
            ASSERT_NE(bar, nullptr);
            name = bar->objectName();
            label = bar->labelText();
            QTest::mouseClick(bar->findChild<QPushButton*>(), Qt::LeftButton);
            if (held.owns_lock())
                held.unlock();
        });
    })));
    safety.stop();
    ASSERT_TRUE(barSeen && *barSeen);
    EXPECT_EQ(name, "jobProgress");
    EXPECT_EQ(label, QString::fromUtf8(kRestoreWritingText));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(rowsIn<CVorn_TH_Main_DataRecord_ChildDlg>(kMain, true), before);
    EXPECT_EQ(newAuditRows(), 0u);
}
