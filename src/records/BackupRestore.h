#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "records/JobProgress.h"
#include "records/RecordChanges.h"
#include "records/TimeRange.h"

namespace vth {

// A time range of TH_Data or Alarm_Data copied from the backup database into the main one.

inline constexpr const char* kRestoreDataDoneText = "导入历史数据成功！";
inline constexpr const char* kRestoreAlarmDoneText = "导入报警记录成功！";
inline constexpr const char* kRestoreDataDeleteFailedText = "删除时间段历史值时时错误";
inline constexpr const char* kRestoreAlarmDeleteFailedText = "删除时间段报警值时错误";
inline constexpr const char* kRestoreDataInsertFailedText = "导入备份历史数据时错误";
inline constexpr const char* kRestoreAlarmInsertFailedText = "导入备份报警数据时错误";
inline constexpr const char* kBackupUnreadableText = "无法读取备份数据库！";
inline constexpr const char* kRestoreDataNoConnectionText = "导入历史数据时连接数据库错误!";
inline constexpr const char* kRestoreAlarmNoConnectionText = "导入报警记录时连接数据库错误!";
inline constexpr const char* kRestoreReadingText = "正在读取备份数据…";
inline constexpr const char* kRestoreWritingText = "正在导入备份数据…";

// One TH_Data row on its way from the backup; `entrySource` is '' when the backup's table
// has no such column.
struct BackupTHData {
    int id = 0;
    std::string saveTime;
    double temperature = 0.0;
    double rh = 0.0;
    std::string entrySource;
};

// One Alarm_Data row on its way from the backup.
struct BackupAlarmData {
    int id = 0;
    std::string saveTime;
    std::string alarmEvent;
    double temperature = 0.0;
    double rh = 0.0;
    std::string dValue;
};

// What the backup holds in the range, read whole before the main database is touched.
struct BackupRange {
    RecordTable table = RecordTable::Data;
    TimeRange range;
    std::vector<BackupTHData> data;      // table Data
    std::vector<BackupAlarmData> alarms;  // table Alarm

    std::size_t rowCount() const { return table == RecordTable::Data ? data.size() : alarms.size(); }
};

// The range's rows of the backup at `backupPath`, through a connection of its own and
// without the main database's lock; nullopt when it cannot be opened or read.
std::optional<BackupRange> ReadBackupRange(RecordTable table, const TimeRange& range,
                                           const std::string& backupPath);

enum class RestoreOutcome {
    Done,
    BackupUnreadable,
    NoConnection,
    DeleteFailed,
    InsertFailed,  // an insert, the audit row or the commit
    Cancelled,
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::InsertFailed;
    int64_t deleted = 0;   // rows of the range that were replaced, when Done
    int64_t inserted = 0;  // rows copied, when Done
};

// On the main database in one transaction of a session of its own: the range deleted,
// the rows inserted (values with one decimal) and the audit row. Any failure, or a cancel
// through `progress`, rolls back: the range stays as it was.
RestoreResult WriteRestore(const BackupRange& rows, int32_t userLevel, std::time_t now,
                           JobProgress& progress);

// Both steps.
RestoreResult RestoreFromBackup(RecordTable table, const TimeRange& range,
                                const std::string& backupPath, int32_t userLevel,
                                std::time_t now, JobProgress& progress);

// The page's text for the outcome; nothing after a cancel.
std::optional<std::string> RestoreMessage(RecordTable table, RestoreOutcome outcome);

}  // namespace vth
