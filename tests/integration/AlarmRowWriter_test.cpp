// The live alarms' rows against real database files that refuse them for a while.
#include "alarm/AlarmRowWriter.h"

#include <gtest/gtest.h>

#include "db/MainConnection.h"
#include "db/PrepareDatabaseFiles.h"
#include "link/HistorySync.h"
#include "support/AlarmDataRows.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

constexpr std::time_t kT0 = 1700000000;

AlarmRow row(int n) {
    AlarmRow r;
    r.pointId = 7;
    r.time = kT0 + n;
    r.event = "温度上限报警";
    r.temperature = 30.0f + static_cast<float>(n) / 10.0f;
    r.humidity = 50.0f;
    r.deviation = "x/Normal";
    return r;
}

// The SaveTimes of a file's rows, in the order written.
std::vector<std::string> times(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : test::readAlarmRows(path)) out.push_back(r.saveTime);
    return out;
}

std::vector<std::string> timesOf(std::initializer_list<int> ns) {
    std::vector<std::string> out;
    for (int n : ns) out.push_back(SaveTimeText(kT0 + n));
    return out;
}

// A table that is gone refuses every insert at once, without a lock to wait for.
void refuse(const std::string& path, bool on) {
    ASSERT_TRUE(test::execOn(path, on ? "ALTER TABLE Alarm_Data RENAME TO Alarm_Data_away"
                                      : "ALTER TABLE Alarm_Data_away RENAME TO Alarm_Data"));
}

class AlarmRowWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        // The backup as every start makes it.
        ASSERT_EQ(PrepareDatabaseFiles(notifier), DbFilesStatus::Ready);
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : notifier.messages()) out.push_back(m.text);
        return out;
    }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    AlarmRowWriter writer{notifier};
};

}  // namespace

TEST_F(AlarmRowWriterTest, RowsTheMainFileRefusesAreKeptAndWrittenInOrderOnceItTakesThem) {
    refuse(MainDbPath(), true);
    writer.write(row(1));
    writer.write(row(2));
    EXPECT_EQ(writer.keptForMain(), 2u);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{AlarmRowWriter::kMainFailedText})
        << "told once per outage";
    EXPECT_TRUE(times(BackupDbPath()).empty()) << "the backup follows the main file";

    refuse(MainDbPath(), false);
    writer.write(row(3));
    EXPECT_EQ(times(MainDbPath()), timesOf({1, 2, 3}));
    EXPECT_EQ(times(BackupDbPath()), timesOf({1, 2, 3}));
    EXPECT_EQ(writer.keptForMain(), 0u);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{AlarmRowWriter::kMainFailedText,
                                                         AlarmRowWriter::kMainBackText}));

    refuse(MainDbPath(), true);
    writer.write(row(4));
    refuse(MainDbPath(), false);
    writer.retry();
    EXPECT_EQ(times(MainDbPath()), timesOf({1, 2, 3, 4})) << "a retry needs no new row";
    EXPECT_EQ(messageTexts().size(), 4u) << "a second outage is told again";
}

TEST_F(AlarmRowWriterTest, ABackupThatRefusesIsALastingConditionAndCatchesUp) {
    refuse(BackupDbPath(), true);
    writer.write(row(1));
    writer.write(row(2));
    EXPECT_EQ(times(MainDbPath()), timesOf({1, 2}));
    EXPECT_EQ(writer.keptForBackup(), 2u);
    EXPECT_EQ(notifier.conditionEvents(Condition::BackupUnwritable),
              std::vector<std::string>{"raise: " + HistorySync::backupDownText()});

    refuse(BackupDbPath(), false);
    writer.retry();
    EXPECT_EQ(times(BackupDbPath()), timesOf({1, 2}));
    EXPECT_EQ(notifier.conditionEvents(Condition::BackupUnwritable),
              (std::vector<std::string>{"raise: " + HistorySync::backupDownText(),
                                        std::string("clear: ") + HistorySync::kBackupBack}));
    EXPECT_TRUE(messageTexts().empty()) << "the main file never failed";
}

TEST_F(AlarmRowWriterTest, ALongOutageKeepsTheNewestRowsOnly) {
    refuse(MainDbPath(), true);
    const int total = static_cast<int>(AlarmRowWriter::kMaxKept) + 3;
    for (int n = 1; n <= total; ++n) writer.write(row(n));
    EXPECT_EQ(writer.keptForMain(), AlarmRowWriter::kMaxKept);
    refuse(MainDbPath(), false);
    writer.retry();
    const auto stored = times(MainDbPath());
    ASSERT_EQ(stored.size(), AlarmRowWriter::kMaxKept);
    EXPECT_EQ(stored.front(), SaveTimeText(kT0 + 4));
    EXPECT_EQ(stored.back(), SaveTimeText(kT0 + total));
}
