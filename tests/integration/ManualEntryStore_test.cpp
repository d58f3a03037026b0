// Samples, alarm events and mains events entered by hand, stored in a real database file:
// the rows, their audit rows, and all-or-nothing when a statement or the file fails.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "records/ManualEntry.h"
#include "support/DbLockProbe.h"
#include "support/TempDir.h"
#include "support/LocalTime.h"

using namespace vth;

namespace {

const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};

using test::local;

const std::time_t kNow = local(2016, 5, 2, 12, 0, 0);

RandomInts scripted(std::vector<int> numbers) {
    auto queue = std::make_shared<std::deque<int>>(numbers.begin(), numbers.end());
    return [queue] {
        if (queue->empty())
            return 0;
        const int r = queue->front();
        queue->pop_front();
        return r;
    };
}

// 08:00 to 09:00 every 30 minutes on point 3: 20.0/50.0, 30.0/50.0 (the upper
// temperature limit) and 5.0/85.0 (below the lower temperature, above the upper humidity
// limit), with limits 10..30 and 20..80.
SeriesEntry threeSamples() {
    SeriesEntry e;
    e.pointId = 3;
    e.start = local(2016, 5, 1, 8, 0, 0);
    e.end = local(2016, 5, 1, 9, 0, 0);
    e.intervalMinutes = 30;
    e.temperature = 20.0;
    e.tempVariation = 15.0;
    e.humidity = 50.0;
    e.rhVariation = 40.0;
    return e;
}
std::vector<int> threeSamplesNumbers() {
    return {150, 400, 250, 400, 0, 750};
}

// A process of its own that holds the write lock of a database file until released.
class LockingProcess {
public:
    explicit LockingProcess(const std::string& path) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            char ok = 0;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
                ok = 1;
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(release[0], &c, 1);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char ok = 0;
        m_locked = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~LockingProcess() { release(); }

    bool locked() const { return m_locked; }
    void release() {
        if (m_pid <= 0)
            return;
        ::close(m_release);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

class ManualEntryStore : public ::testing::Test {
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
        MonitorPoint& p = app.points()[2];
        p.TempWarnLow = 10.0f;
        p.TempWarnUp = 30.0f;
        p.RHWarnLow = 20.0f;
        p.RHWarnUp = 80.0f;
        app.UserLevel() = 2;
        m_auditBefore = auditRows().size();
    }

    void exec(const std::string& sql) {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql).isNull()) << sql;
    }

    // Every row of a table as "col=value|..." texts in rowid order; empty when unreadable.
    std::vector<std::string> rows(const std::string& table, const std::vector<std::string>& cols) {
        std::vector<std::string> out;
        DbSession s;
        if (!s.ok())
            return out;
        Recordset rs = s.db().Execute("SELECT * FROM " + table + " ORDER BY rowid");
        for (; !rs.isNull() && !rs.isEOF(); rs.moveNext()) {
            std::string row;
            for (const auto& c : cols) row += (row.empty() ? "" : "|") + rs.get(c);
            out.push_back(row);
        }
        return out;
    }
    std::vector<std::string> samples() {
        return rows("TH_Data", {"ID", "SaveTime", "Temperature", "RH", "EntrySource"});
    }
    std::vector<std::string> alarms() {
        return rows("Alarm_Data",
                    {"ID", "SaveTime", "Alarm_Event", "Temperature", "RH", "D_Value"});
    }
    std::vector<std::string> auditRows() {
        return rows("Audit_Log", {"UserLevel", "Action", "PointID", "SaveTime", "OldValue",
                                  "NewValue", "RowCount"});
    }
    std::vector<std::string> newAuditRows() {
        auto all = auditRows();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(m_auditBefore, all.size())),
                all.end()};
    }
    bool chainHolds() {
        DbSession s;
        return s.ok() && !FirstBrokenAuditRow(s.db()).has_value();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : notifier.messages()) out.push_back(m.text);
        return out;
    }
    void expectAllMessagesWithLockFree() {
        EXPECT_EQ(notifier.lockFreeAtMessage.size(), notifier.messages().size());
        for (bool free : notifier.lockFreeAtMessage) EXPECT_TRUE(free);
    }

    test::TempDir dir{true};
    test::ProbingNotifier notifier;
    Recorder app{notifier};
    std::size_t m_auditBefore = 0;
};

TEST_F(ManualEntryStore, SeriesOfThreeIsStoredWithItsAlarmEventsAndOneAuditRow) {
    const AddResult r = AddSampleSeries(app, threeSamples(), scripted(threeSamplesNumbers()), kNow);
    ASSERT_EQ(r.outcome, AddOutcome::Added);
    ASSERT_EQ(r.samples.size(), 3u);
    EXPECT_EQ(r.samples[2].saveTime, "2016-05-01 09:00:00");
    EXPECT_EQ(samples(), (std::vector<std::string>{
                             "3|2016-05-01 08:00:00|20.0|50.0|手工录入",
                             "3|2016-05-01 08:30:00|30.0|50.0|手工录入",
                             "3|2016-05-01 09:00:00|5.0|85.0|手工录入",
                         }));
    EXPECT_EQ(alarms(), (std::vector<std::string>{
                            "3|2016-05-01 08:30:00|温度上限报警|30.0|50.0|0.0/Normal",
                            "3|2016-05-01 09:00:00|温度下限/湿度上限报警|5.0|85.0|-5.0/5.0",
                        }));
    EXPECT_EQ(newAuditRows(),
              (std::vector<std::string>{
                  "2|添加连续数据|3|2016-05-01 08:00:00 ~ 2016-05-01 09:00:00||20.0/50.0|3"}));
    EXPECT_TRUE(chainHolds());
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(ManualEntryStore, SingleSamplesWithAndWithoutAnEvent) {
    app.UserLevel() = 1;
    // At midnight and exactly at the upper temperature limit.
    AddResult r = AddSingleSample(app, {3, local(2016, 5, 1, 0, 0, 0), 30.0, 50.0}, kNow);
    ASSERT_EQ(r.outcome, AddOutcome::Added);
    r = AddSingleSample(app, {3, local(2016, 5, 1, 0, 0, 5), 25.34, 60.06}, kNow);
    ASSERT_EQ(r.outcome, AddOutcome::Added);
    ASSERT_EQ(r.samples.size(), 1u);
    EXPECT_FALSE(r.samples[0].alarm);

    EXPECT_EQ(samples(), (std::vector<std::string>{
                             "3|2016-05-01 00:00:01|30.0|50.0|手工录入",
                             "3|2016-05-01 00:00:05|25.3|60.1|手工录入",
                         }));
    EXPECT_EQ(
        alarms(),
        (std::vector<std::string>{"3|2016-05-01 00:00:01|温度上限报警|30.0|50.0|0.0/Normal"}));
    EXPECT_EQ(newAuditRows(), (std::vector<std::string>{
                                  "1|添加数据|3|2016-05-01 00:00:01||30.0/50.0|1",
                                  "1|添加报警记录|3|2016-05-01 00:00:01||温度上限报警 0.0/Normal|1",
                                  "1|添加数据|3|2016-05-01 00:00:05||25.3/60.1|1",
                              }));
    EXPECT_TRUE(chainHolds());
}

TEST_F(ManualEntryStore, MainsEventsAreStoredWithPointZero) {
    const std::time_t t = local(2016, 5, 1, 7, 15, 0);
    EXPECT_EQ(AddMainsEvent(app, MainsEvent::PowerFailed, t, kNow), AddOutcome::Added);
    EXPECT_EQ(AddMainsEvent(app, MainsEvent::PowerRestored, t + 60, kNow), AddOutcome::Added);
    EXPECT_EQ(alarms(), (std::vector<std::string>{
                            "0|2016-05-01 07:15:00|市电断电报警|0.0|0.0|",
                            "0|2016-05-01 07:16:00|市电恢复正常|0.0|0.0|",
                        }));
    EXPECT_TRUE(samples().empty());
    EXPECT_EQ(newAuditRows(), (std::vector<std::string>{
                                  "2|添加市电事件|0|2016-05-01 07:15:00||市电断电报警|1",
                                  "2|添加市电事件|0|2016-05-01 07:16:00||市电恢复正常|1",
                              }));
    EXPECT_TRUE(notifier.messages().empty());
}

// The checks hold also for a caller that skipped the dialog's own.
TEST_F(ManualEntryStore, RefusedEntriesTouchNothing) {
    SeriesEntry zero = threeSamples();
    zero.intervalMinutes = 0;
    SeriesEntry tooMany = threeSamples();
    tooMany.intervalMinutes = 1;
    tooMany.start = tooMany.end - 100000 * 60;
    EXPECT_EQ(AddSampleSeries(app, zero, scripted({}), kNow).outcome, AddOutcome::Refused);
    EXPECT_EQ(AddSampleSeries(app, tooMany, scripted({}), kNow).outcome, AddOutcome::Refused);
    EXPECT_EQ(AddSingleSample(app, {0, kNow, 20.0, 50.0}, kNow).outcome, AddOutcome::Refused);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{kIntervalText, kTooManySamplesText, kNoPointChosenText}));
    EXPECT_TRUE(samples().empty());
    EXPECT_TRUE(newAuditRows().empty());
}

struct Fault {
    const char* name;
    const char* arrange;  // SQL that makes one step of the write fail
    enum { Series, Single, Mains } operation;
    const char* message;
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class ManualEntryFault : public ManualEntryStore, public ::testing::WithParamInterface<Fault> {};

TEST_P(ManualEntryFault, NothingOfTheAddStays) {
    const Fault& f = GetParam();
    exec(f.arrange);
    const auto alarmsBefore = alarms();
    switch (f.operation) {
        case Fault::Series:
            EXPECT_EQ(
                AddSampleSeries(app, threeSamples(), scripted(threeSamplesNumbers()), kNow).outcome,
                AddOutcome::WriteFailed);
            break;
        case Fault::Single:
            EXPECT_EQ(
                AddSingleSample(app, {3, local(2016, 5, 1, 8, 0, 0), 35.0, 50.0}, kNow).outcome,
                AddOutcome::WriteFailed);
            break;
        case Fault::Mains:
            EXPECT_EQ(AddMainsEvent(app, MainsEvent::PowerFailed, kNow - 60, kNow),
                      AddOutcome::WriteFailed);
            break;
    }
    EXPECT_EQ(messages(), std::vector<std::string>{f.message});
    expectAllMessagesWithLockFree();
    EXPECT_TRUE(samples().empty());
    EXPECT_EQ(alarms(), alarmsBefore);
    EXPECT_TRUE(newAuditRows().empty());
    EXPECT_TRUE(test::dbLockFreeForOthers());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ManualEntryFault,
    ::testing::Values(
        Fault{"SecondSampleRefused",
              "CREATE TRIGGER Full BEFORE INSERT ON TH_Data WHEN (SELECT COUNT(*) FROM TH_Data) "
              ">= 1 BEGIN SELECT RAISE(ABORT, 'full'); END",
              Fault::Series, kSampleWriteErrorText},
        Fault{"LastAlarmEventRefused",
              "CREATE TRIGGER Full BEFORE INSERT ON Alarm_Data WHEN (SELECT COUNT(*) FROM "
              "Alarm_Data) >= 1 BEGIN SELECT RAISE(ABORT, 'full'); END",
              Fault::Series, kSampleWriteErrorText},
        Fault{"SeriesAuditTableDropped", "DROP TABLE Audit_Log", Fault::Series,
              kSampleWriteErrorText},
        Fault{"SampleTableDropped", "DROP TABLE TH_Data", Fault::Series, kSampleWriteErrorText},
        Fault{"SingleAlarmEventRefused",
              "CREATE TRIGGER Full BEFORE INSERT ON Alarm_Data BEGIN SELECT RAISE(ABORT, 'x'); END",
              Fault::Single, kSampleWriteErrorText},
        Fault{"SingleAuditRefused",
              "CREATE TRIGGER Full BEFORE INSERT ON Audit_Log BEGIN SELECT RAISE(ABORT, 'x'); END",
              Fault::Single, kSampleWriteErrorText},
        Fault{"MainsEventRefused",
              "CREATE TRIGGER Full BEFORE INSERT ON Alarm_Data BEGIN SELECT RAISE(ABORT, 'x'); END",
              Fault::Mains, kMainsWriteErrorText},
        Fault{"MainsAuditRefused",
              "CREATE TRIGGER Full BEFORE INSERT ON Audit_Log BEGIN SELECT RAISE(ABORT, 'x'); END",
              Fault::Mains, kMainsWriteErrorText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualEntryStore, DatabaseLockedByAnotherProcessStoresNothing) {
    LockingProcess other(MainDbPath());
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(AddSampleSeries(app, threeSamples(), scripted(threeSamplesNumbers()), kNow).outcome,
              AddOutcome::WriteFailed);
    EXPECT_EQ(AddMainsEvent(app, MainsEvent::PowerFailed, kNow - 60, kNow),
              AddOutcome::WriteFailed);
    EXPECT_EQ(messages(), (std::vector<std::string>{kSampleWriteErrorText, kMainsWriteErrorText}));
    expectAllMessagesWithLockFree();
    other.release();

    EXPECT_TRUE(samples().empty());
    EXPECT_TRUE(alarms().empty());
    EXPECT_TRUE(newAuditRows().empty());
    // The same series goes through once the other program let go.
    EXPECT_EQ(AddSampleSeries(app, threeSamples(), scripted(threeSamplesNumbers()), kNow).outcome,
              AddOutcome::Added);
    EXPECT_EQ(samples().size(), 3u);
}

// The largest series allowed goes in whole, under one audit row.
TEST_F(ManualEntryStore, LargestSeriesIsStoredWhole) {
    SeriesEntry e = threeSamples();
    e.intervalMinutes = 1;
    e.start = e.end - (kMaxSeriesSamples - 1) * 60;
    e.tempVariation = 0.5;
    e.rhVariation = 0.0;
    const AddResult r = AddSampleSeries(app, e, SeededRandom(7), kNow);
    ASSERT_EQ(r.outcome, AddOutcome::Added);
    EXPECT_EQ(r.samples.size(), static_cast<std::size_t>(kMaxSeriesSamples));
    DbSession s;
    Recordset n = s.db().Execute("SELECT COUNT(*) AS n FROM TH_Data WHERE EntrySource = ?",
                                 {std::string(sql::kHandEntryMarker)});
    EXPECT_EQ(n.getInt("n"), kMaxSeriesSamples);
    s.end();
    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].substr(audit[0].rfind('|') + 1), "100000");
}

// Without a database file the entry stores nothing and says nothing.
TEST_F(ManualEntryStore, MissingDatabaseStoresNothingQuietly) {
    std::filesystem::rename(MainDbPath(), "moved.mdb");
    EXPECT_EQ(AddSingleSample(app, {3, kNow, 20.0, 50.0}, kNow).outcome, AddOutcome::NoDatabase);
    EXPECT_EQ(AddMainsEvent(app, MainsEvent::PowerFailed, kNow, kNow), AddOutcome::NoDatabase);
    EXPECT_TRUE(notifier.messages().empty());
    EXPECT_TRUE(test::dbLockFreeForOthers());
    std::filesystem::rename("moved.mdb", MainDbPath());
    EXPECT_TRUE(samples().empty());
    EXPECT_TRUE(alarms().empty());
}

}  // namespace
