#include "records/RecordChanges.h"

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "records/ManualEntry.h"
#include "records/RecordFormat.h"

namespace vth {

namespace {

struct TableTexts {
    const char* deleteOne;
    const char* deleteRangeOfPoint;
    const char* deleteRange;
    const char* deleteAll;
    const char* auditOne;
    const char* auditRange;
    const char* auditAll;
};

const TableTexts& textsOf(RecordTable table) {
    static constexpr TableTexts kData{sql::kDeleteTHDataOne,  sql::kDeleteTHDataRangeOfPoint,
                                      sql::kDeleteTHDataRange, sql::kDeleteTHDataAll,
                                      audit::kDeleteRecord,   audit::kDeleteRange,
                                      audit::kDeleteAll};
    static constexpr TableTexts kAlarm{
        sql::kDeleteAlarmDataOne, sql::kDeleteAlarmDataRangeOfPoint, sql::kDeleteAlarmDataRange,
        sql::kDeleteAlarmDataAll, audit::kDeleteAlarm,               audit::kDeleteAlarmRange,
        audit::kDeleteAlarmAll};
    return table == RecordTable::Data ? kData : kAlarm;
}

// The change and its audit row in one transaction of a session of its own.
ChangeResult changeWithAudit(const char* statement, const std::vector<DbValue>& params,
                             AuditEntry entry, std::time_t now) {
    DbSession session;
    if (!session.ok())
        return {ChangeOutcome::NoConnection, 0};
    CAdoConnection& db = session.db();
    if (db.Execute(sql::kBegin).isNull())
        return {ChangeOutcome::Failed, 0};
    const Recordset rs = db.Execute(statement, params);
    if (!rs.isNull()) {
        entry.rowCount = rs.recordsAffected();
        if (AppendAudit(db, entry, now) && !db.Execute(sql::kCommit).isNull())
            return {ChangeOutcome::Done, entry.rowCount};
    }
    db.Execute(sql::kRollback);
    return {ChangeOutcome::Failed, 0};
}

bool inRange(const RecordTime& t, const RecordTime& start, const RecordTime& end) {
    return t.valid() && start <= t && t <= end;
}

template <typename Row, typename Match>
RowRuns runsOf(const std::vector<Row>& rows, const DeleteRange& range, Match match) {
    RowRuns runs;
    const auto start = ParseSaveTime(range.range.start);
    const auto end = ParseSaveTime(range.range.end);
    if (!start || !end)
        return runs;
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (!inRange(rows[i].time, *start, *end) || !match(rows[i], i))
            continue;
        if (!runs.empty() && runs.back().first == i + 1)
            runs.back().first = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

}  // namespace

ChangeResult StoreSampleEdit(const SampleEdit& edit, int32_t userLevel, std::time_t now) {
    AuditEntry entry;
    entry.userLevel = userLevel;
    entry.action = audit::kEditRecord;
    entry.pointId = edit.id;
    entry.saveTime = edit.saveTime;
    entry.oldValue = ValuePairText(edit.oldTemperature, edit.oldHumidity);
    entry.newValue = ValuePairText(edit.temperature, edit.humidity);
    return changeWithAudit(sql::kUpdateTHData,
                           {OneDecimal(edit.temperature), OneDecimal(edit.humidity),
                            std::int64_t{edit.id}, edit.saveTime},
                           entry, now);
}

ChangeResult DeleteOneRecord(RecordTable table, int id, const std::string& saveTime,
                             const std::string& oldValue, int32_t userLevel, std::time_t now) {
    const TableTexts& t = textsOf(table);
    AuditEntry entry;
    entry.userLevel = userLevel;
    entry.action = t.auditOne;
    entry.pointId = id;
    entry.saveTime = saveTime;
    entry.oldValue = oldValue;
    return changeWithAudit(t.deleteOne, {std::int64_t{id}, saveTime}, entry, now);
}

ChangeResult DeleteRecordRange(RecordTable table, const DeleteRange& range, int32_t userLevel,
                               std::time_t now) {
    const TableTexts& t = textsOf(table);
    AuditEntry entry;
    entry.userLevel = userLevel;
    entry.action = t.auditRange;
    entry.pointId = range.allPoints ? 0 : range.pointId;
    entry.saveTime = range.range.start + " ~ " + range.range.end;
    if (range.allPoints)
        return changeWithAudit(t.deleteRange, {range.range.start, range.range.end}, entry, now);
    return changeWithAudit(t.deleteRangeOfPoint,
                           {range.range.start, range.range.end, std::int64_t{range.pointId}},
                           entry, now);
}

ChangeResult DeleteAllRecords(RecordTable table, int32_t userLevel, std::time_t now) {
    const TableTexts& t = textsOf(table);
    AuditEntry entry;
    entry.userLevel = userLevel;
    entry.action = t.auditAll;
    return changeWithAudit(t.deleteAll, {}, entry, now);
}

std::optional<std::string> RangeDeleteMessage(RecordTable table, ChangeOutcome outcome) {
    const bool data = table == RecordTable::Data;
    switch (outcome) {
        case ChangeOutcome::Done:
            return std::nullopt;
        case ChangeOutcome::NoConnection:
            return data ? kRangeDataNoConnectionText : kRangeAlarmNoConnectionText;
        case ChangeOutcome::Failed:
            break;
    }
    return data ? kRangeDataFailedText : kRangeAlarmFailedText;
}

std::optional<std::string> ClearMessage(ChangeOutcome outcome) {
    switch (outcome) {
        case ChangeOutcome::Done:
            return std::nullopt;
        case ChangeOutcome::NoConnection:
            return kClearNoConnectionText;
        case ChangeOutcome::Failed:
            break;
    }
    return kClearFailedText;
}

bool RangeDeleteTrimsList(RecordTable, ChangeOutcome outcome) {
    // Rows a refused delete left in the database stay in the list, on both pages.
    return outcome == ChangeOutcome::Done;
}

std::string QueryFailureText(RecordTable table, bool severalPoints, QueryOutcome outcome) {
    const bool noConnection = outcome == QueryOutcome::NoConnection;
    if (!noConnection && outcome != QueryOutcome::StatementFailed)
        return {};
    if (table == RecordTable::Data) {
        if (severalPoints)
            return noConnection ? "多ID历史记录查询连接数据库错误!" : "多ID时间段历史记录查询错误";
        return noConnection ? "单ID历史记录查询连接数据库错误!" : "单ID时间段历史记录查询错误";
    }
    if (severalPoints)
        return noConnection ? "多ID报警记录查询连接数据库错误!" : "多ID时间段报警记录查询错误";
    return noConnection ? "单ID报警记录查询连接数据库错误!" : "单ID时间段报警记录查询错误";
}

int PointIdByName(const PointTable& points, const std::string& name) {
    for (int n = 0; n < kNameLookupPoints; ++n)
        if (points[static_cast<std::size_t>(n)].Name == name)
            return n + 1;
    return 0;
}

RowRuns DataRowsInRange(const std::vector<DataRecordRow>& rows, const DeleteRange& range) {
    return runsOf(rows, range, [&](const DataRecordRow& r, std::size_t) {
        return range.allPoints || r.id == range.pointId;
    });
}

RowRuns AlarmRowsInRange(const std::vector<AlarmRecordRow>& rows, const DeleteRange& range,
                         const PointSnapshot& points) {
    return runsOf(rows, range, [&](const AlarmRecordRow& r, std::size_t i) {
        return range.allPoints || AlarmCellText(r, i, 1, points) == range.pointName;
    });
}

}  // namespace vth
