#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/PointTable.h"
#include "records/PointSnapshot.h"
#include "records/RecordQuery.h"
#include "records/RecordRows.h"
#include "records/TimeRange.h"

namespace vth {

// The two tables the records pages list and change.
enum class RecordTable { Data, Alarm };

inline constexpr const char* kNoticeCaption = "注意！";
inline constexpr const char* kDeleteDataQuestion = "是否要删除所选历史数据！";
inline constexpr const char* kDeleteAlarmQuestion = "是否要删除所选报警记录！";
inline constexpr const char* kClearDataQuestion = "是否要清空历史数据！";
inline constexpr const char* kClearAlarmQuestion = "是否要清空报警记录！";
inline constexpr const char* kRangeDataNoConnectionText = "删除时间段历史值时连接数据库错误!";
inline constexpr const char* kRangeDataFailedText = "删除时间段历史值时时错误";
inline constexpr const char* kRangeAlarmNoConnectionText = "删除时间段报警记录时连接数据库错误!";
inline constexpr const char* kRangeAlarmFailedText = "删除时间段报警记录时时错误";
inline constexpr const char* kClearNoConnectionText = "清空数据库时连接数据库错误!";
inline constexpr const char* kClearFailedText = "清空数据库时错误";


enum class ChangeOutcome { Done, NoConnection, Failed };

struct ChangeResult {
    ChangeOutcome outcome = ChangeOutcome::Failed;
    long long rows = 0;  // rows the statement changed, when Done
};

// Each change below runs in a database session of its own, as one transaction with its
// audit row: either both are stored or neither. `userLevel` is the operator's level.

// One sample's temperature and humidity (the edited one and the other as stored).
struct SampleEdit {
    int id = 0;
    std::string saveTime;
    double oldTemperature = 0.0, oldHumidity = 0.0;
    double temperature = 0.0, humidity = 0.0;
};
ChangeResult StoreSampleEdit(const SampleEdit& edit, int32_t userLevel, std::time_t now);

// Every row of the point at that time; `oldValue` says what the list showed.
ChangeResult DeleteOneRecord(RecordTable table, int id, const std::string& saveTime,
                             const std::string& oldValue, int32_t userLevel, std::time_t now);
ChangeResult DeleteRecordRange(RecordTable table, const DeleteRange& range, int32_t userLevel,
                               std::time_t now);
ChangeResult DeleteAllRecords(RecordTable table, int32_t userLevel, std::time_t now);

// The message after a range delete or a clear; nothing when none is shown.
std::optional<std::string> RangeDeleteMessage(RecordTable table, ChangeOutcome outcome);
std::optional<std::string> ClearMessage(ChangeOutcome outcome);
// Whether the list drops the rows of the range: only when the database did.
bool RangeDeleteTrimsList(RecordTable table, ChangeOutcome outcome);

// The message of a query that did not list its rows; empty for one that did or was
// stopped.
std::string QueryFailureText(RecordTable table, bool severalPoints, QueryOutcome outcome);

// The point a list row's name stands for: the first of IDs 1..50 with that name, 0 when
// none has it (the name of a point above 50, or the mains row's name).
inline constexpr int kNameLookupPoints = 50;
int PointIdByName(const PointTable& points, const std::string& name);

// Index runs [first, last] of the list rows a range delete takes out, the last run
// first, so they can be removed in that order. Data rows match by point ID, alarm rows
// by the name in their name column.
using RowRuns = std::vector<std::pair<std::size_t, std::size_t>>;
RowRuns DataRowsInRange(const std::vector<DataRecordRow>& rows, const DeleteRange& range);
RowRuns AlarmRowsInRange(const std::vector<AlarmRecordRow>& rows, const DeleteRange& range,
                         const PointSnapshot& points);

}  // namespace vth
