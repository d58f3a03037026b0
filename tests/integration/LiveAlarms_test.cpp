// Live alarms end to end: the link against a scripted node on a clock the test moves, the
// reply side, the alarm monitor and real main and backup database files.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "NodeSim.h"
#include "alarm/AlarmTexts.h"
#include "audit/AuditLog.h"
#include "db/CAdoConnection.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "records/PointSnapshot.h"
#include "records/RecordFormat.h"
#include "support/AlarmDataRows.h"
#include "support/FakeSerialPort.h"
#include "support/ManualClock.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;
using namespace std::chrono_literals;
using test::FakeSerialPort;

namespace {

constexpr int kNode = 7;
constexpr std::size_t kNodeIndex = kNode - 1;

using test::AlarmDataRow;

// Every call the monitor makes, as one line each.
class RecordingAlarmListener : public AlarmListener {
public:
    void onAlarmStarted(const AlarmNotice& n) override { add("start " + n.event); }
    void onAlarmRepeated(const AlarmNotice& n) override { add("repeat " + n.event); }
    void onAlarmEnded(const AlarmNotice& n) override { add("end " + n.event); }
    void onAlarmsAcknowledged(const std::vector<AlarmNotice>& all) override {
        add("ack " + std::to_string(all.size()));
    }
    void onAlarmsReset() override { add("reset"); }
    std::vector<std::string> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void add(const std::string& s) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(s);
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

class LiveAlarmsTest : public ::testing::Test {
protected:
    static constexpr std::time_t kWallStart = 1700000000;  // 2023-11-14, local time

    LiveAlarmsTest() {
        test::makeInstalledDatabase();
        auto p = std::make_unique<FakeSerialPort>(clock);
        port = p.get();
        port->setResponder([this](const FakeSerialPort::Bytes& req) {
            std::lock_guard lock(m_nodeMutex);
            std::vector<FakeSerialPort::Reply> out;
            if (auto r = node.handle(req))
                out.push_back({*r, 2ms});
            return out;
        });
        node.setClock([this] { return clock.wallNow(); });
        setLive(22.0, 55.0);
        app = std::make_unique<Recorder>(notifier, std::move(p), clock);
        SysSettings& s = app->settings();
        s.PollIntervalMs = 1000;
        s.AutoSyncHistory = 0;
        s.AutoSyncNodeTime = 0;
        s.LiveAlarmEnabled = 1;
        s.AlarmRecordEnabled = 1;
        s.AlarmRecordInterval = {0, 2, 0};
        s.SmsEnabled = 0;  // no modem thread among the ones settle() counts
        app->alarms().addListener(&listener);
    }
    ~LiveAlarmsTest() override {
        app->Shutdown();
        app->alarms().removeListener(&listener);
    }

    void setLive(double t, double h) {
        std::lock_guard lock(m_nodeMutex);
        LiveModel m;
        m.baseTemp = t;
        m.baseRh = h;
        m.tempSwing = m.rhSwing = m.noise = 0.0;
        node.setLiveModel(m);
    }

    // Four link threads, the storage worker and the alarm monitor's timer.
    void settle() { ASSERT_TRUE(clock.settle(6)); }
    void step(std::chrono::milliseconds d) {
        clock.advance(d);
        settle();
    }
    // Polls go out on whole seconds of the clock and are answered 2 ms later; one call
    // is one poll and its reading, leaving the clock 2 ms past a whole second.
    void second() {
        step(998ms);
        step(2ms);
    }
    void seconds(int n) {
        for (int i = 0; i < n; ++i) second();
    }
    std::time_t wall() const { return clock.wallNow(); }
    static std::string at(std::time_t t) { return SaveTimeText(t); }

    // The node identified, its settings read, and the clock 2 ms past a whole second
    // with the reading of that second's poll.
    void start() {
        app->PrepareDatabases();
        app->LoadPoints();
        app->OpenLink();
        app->link().RequestNodeId();
        settle();
        // Node 1 is polled before the identification answers and stays silent; its
        // retries may still be out when the queue is empty, and would hold a later poll.
        for (int i = 0; i < 2000 && !(online() && app->link().queuedCount() == 0 &&
                                      !app->link().awaitingReply());
             ++i)
            step(2ms);
        ASSERT_TRUE(online());
        ASSERT_FLOAT_EQ(app->points()[kNodeIndex].TempWarnUp, 35.0f) << "the node's limits";
        const auto elapsed = clock.now() - kClockStart;
        step(std::chrono::duration_cast<std::chrono::milliseconds>(1s - elapsed % 1s));
        step(2ms);
    }
    bool online() const { return app->points()[kNodeIndex].LinkState == kOnline; }
    void flush() { app->alarms().flush(); }
    // Columns 5..7 (temperature, humidity, deviation) of each alarm record list row, as
    // the alarm records page decodes and shows the main database's rows.
    std::vector<std::string> listedValueCells() {
        auto points = std::make_shared<PointSnapshot>(app->points());
        AlarmRowDecoder decode(points);
        std::vector<std::string> out;
        CAdoConnection db;
        EXPECT_TRUE(db.ConnectAccess(MainDbPath(), DbPassword()));
        db.ExecuteEach(sql::kSelectAlarmsOfPoint, {int64_t{kNode}}, [&](const RowView& r) {
            const AlarmRecordRow row = decode(r);
            out.push_back(AlarmCellText(row, 0, 5, *points) + "|" +
                          AlarmCellText(row, 0, 6, *points) + "|" +
                          AlarmCellText(row, 0, 7, *points));
            return true;
        });
        return out;
    }
    // Out of limits for more than an interval, then the port gone for more than a minute.
    void outOfLimitsThenPortLost() {
        setLive(36.0, 90.0);
        seconds(130);
        port->unplug();
        settle();
        seconds(90);
        flush();
    }
    void expectNothingHappened() {
        EXPECT_TRUE(test::readAlarmRows(MainDbPath()).empty());
        EXPECT_TRUE(test::readAlarmRows(BackupDbPath()).empty());
        EXPECT_TRUE(listener.calls().empty());
        EXPECT_TRUE(app->alarms().active().empty());
        EXPECT_FALSE(app->alarms().soundWanted());
    }

    test::TempDir dir{true};
    test::ManualClock clock{kWallStart};  // outlives the recorder whose threads wait on it
    const Clock::TimePoint kClockStart = clock.now();
    test::RecordingNotifier notifier;
    RecordingAlarmListener listener;
    std::mutex m_nodeMutex;
    NodeSim node{kNode};
    FakeSerialPort* port = nullptr;
    std::unique_ptr<Recorder> app;
};

}  // namespace

TEST_F(LiveAlarmsTest, AReadingOverALimitWritesStartRepeatsAndEndIntoBothDatabases) {
    start();
    seconds(3);
    setLive(36.0, 55.0);
    second();
    const std::time_t began = wall();
    seconds(299);  // repeats at 2 and 4 minutes
    setLive(22.0, 55.0);
    second();
    const std::time_t ended = wall();
    seconds(300);  // nothing more once it ended
    flush();

    const std::vector<AlarmDataRow> want = {
        {kNode, at(began), "温度上限报警", 36.0, 55.0, "1.0/Normal"},
        {kNode, at(began + 120), "温度上限报警", 36.0, 55.0, "1.0/Normal"},
        {kNode, at(began + 240), "温度上限报警", 36.0, 55.0, "1.0/Normal"},
        {kNode, at(ended), kTempAlarmEndText, 22.0, 55.0, ""},
    };
    EXPECT_EQ(test::readAlarmRows(MainDbPath()), want);
    EXPECT_EQ(test::readAlarmRows(BackupDbPath()), want);
    EXPECT_EQ(listedValueCells(),
              (std::vector<std::string>{"36.0|55.0|1.0/Normal", "36.0|55.0|1.0/Normal",
                                        "36.0|55.0|1.0/Normal", "||"}));
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"start 温度上限报警", "repeat 温度上限报警",
                                                           "repeat 温度上限报警",
                                                           "end 温度报警解除"}));
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(LiveAlarmsTest, WithEventRecordingOffTheAlarmIsReportedButNothingWritten) {
    app->settings().AlarmRecordEnabled = 0;
    start();
    setLive(36.0, 90.0);
    seconds(130);
    setLive(22.0, 55.0);
    second();
    flush();
    EXPECT_TRUE(test::readAlarmRows(MainDbPath()).empty());
    EXPECT_TRUE(test::readAlarmRows(BackupDbPath()).empty());
    EXPECT_EQ(listener.calls(),
              (std::vector<std::string>{"start 温度上限/湿度上限报警", "repeat 温度上限/湿度上限报警",
                                        "end 温度报警解除", "end 湿度报警解除"}));
}

TEST_F(LiveAlarmsTest, WithLiveAlarmsOffNothingIsJudgedWrittenReportedOrSounded) {
    app->settings().LiveAlarmEnabled = 0;
    start();
    outOfLimitsThenPortLost();
    expectNothingHappened();
}

TEST_F(LiveAlarmsTest, APointWithItsAlarmSwitchOffNeverAlarms) {
    start();
    app->points()[kNodeIndex].WarnSwitch = 0;
    outOfLimitsThenPortLost();
    expectNothingHappened();
}

TEST_F(LiveAlarmsTest, ALinkLossOfMoreThanAMinuteIsAnAlarmWithoutValuesUntilTheNodeIsBack) {
    app->settings().AlarmRecordInterval = {0, 0, 0};
    start();
    port->unplug();
    settle();
    ASSERT_EQ(app->points()[kNodeIndex].LinkState, kCommFault);
    const std::time_t lost = wall();
    seconds(59);
    flush();
    EXPECT_TRUE(test::readAlarmRows(MainDbPath()).empty()) << "not within the first minute";
    EXPECT_TRUE(listener.calls().empty());
    seconds(2);
    flush();
    const std::vector<AlarmDataRow> started = test::readAlarmRows(MainDbPath());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].event, kCommFaultText);
    EXPECT_GE(started[0].saveTime, at(lost + 60));
    EXPECT_LE(started[0].saveTime, at(lost + 61));
    EXPECT_TRUE(app->alarms().soundWanted());

    seconds(600);  // interval 0: nothing in between
    port->replug();
    // Reopened, identified, settings read again, then the first reading.
    for (int i = 0; i < 3000 && !online(); ++i) step(2ms);
    ASSERT_TRUE(online());
    const std::time_t back = wall();
    flush();
    const std::vector<AlarmDataRow> want = {
        {kNode, started[0].saveTime, kCommFaultText, 0.0, 0.0, ""},
        {kNode, at(back), kCommRestoredText, 0.0, 0.0, ""},
    };
    EXPECT_EQ(test::readAlarmRows(MainDbPath()), want);
    EXPECT_EQ(test::readAlarmRows(BackupDbPath()), want);
    EXPECT_FALSE(app->alarms().soundWanted());
    EXPECT_TRUE(app->alarms().active().empty());
    // The alarm records page lists both with empty value columns.
    EXPECT_EQ(listedValueCells(), (std::vector<std::string>{"||", "||"}));
}

TEST_F(LiveAlarmsTest, AcknowledgingSilencesTheAlarmsOfThatMomentAndIsAudited) {
    app->UserLevel() = 1;
    start();
    setLive(36.0, 55.0);
    second();
    EXPECT_TRUE(app->alarms().soundWanted());
    const std::vector<AlarmNotice> acked = app->alarms().acknowledge(app->UserLevel());
    ASSERT_EQ(acked.size(), 1u);
    EXPECT_FALSE(app->alarms().soundWanted());
    EXPECT_TRUE(app->alarms().acknowledge(1).empty()) << "nothing left to acknowledge";
    ASSERT_EQ(app->alarms().active().size(), 1u) << "the alarm itself goes on";
    EXPECT_TRUE(app->alarms().active()[0].acknowledged);

    setLive(36.0, 90.0);
    second();
    EXPECT_TRUE(app->alarms().soundWanted()) << "humidity going out too sounds again";
    flush();

    const auto rows = LoadAuditRows("2000-01-01 00:00:00", "2999-12-31 23:59:59");
    ASSERT_TRUE(rows.has_value());
    std::vector<AuditRow> acks;
    for (const AuditRow& r : *rows)
        if (r.entry.action == audit::kAlarmAck)
            acks.push_back(r);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].entry.userLevel, 1);
    EXPECT_EQ(acks[0].account, "管理员");
    EXPECT_EQ(acks[0].entry.pointId, kNode);
    EXPECT_EQ(acks[0].entry.newValue, "监测点7(7) 温度上限报警");
    EXPECT_EQ(acks[0].entry.rowCount, 1);
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"start 温度上限报警", "ack 1",
                                                           "start 温度上限/湿度上限报警"}));
}

TEST_F(LiveAlarmsTest, SwitchingLiveAlarmsOffDropsTheAlarmsWithoutEndRows) {
    start();
    setLive(36.0, 55.0);
    second();
    ASSERT_TRUE(app->alarms().soundWanted());
    app->settings().LiveAlarmEnabled = 0;
    app->alarms().refresh();
    settle();
    EXPECT_TRUE(app->alarms().active().empty());
    EXPECT_FALSE(app->alarms().soundWanted());
    setLive(22.0, 55.0);
    seconds(200);
    flush();
    EXPECT_EQ(test::readAlarmRows(MainDbPath()).size(), 1u) << "the start only";
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"start 温度上限报警", "reset"}));

    app->settings().LiveAlarmEnabled = 1;
    setLive(36.0, 55.0);
    second();
    EXPECT_EQ(app->alarms().active().size(), 1u) << "on again, the next reading judges";
}
