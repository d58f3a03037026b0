#include "records/BackupRestore.h"

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "db/MainConnection.h"
#include "db/RowView.h"

namespace vth {

namespace {

constexpr std::size_t kProgressStep = 256;

std::string textOf(const RowView& row, int column) {
    return column < 0 ? std::string() : std::string(row.text(column));
}

double numberOf(const RowView& row, int column) {
    return column < 0 ? 0.0 : row.number(column);
}

// Reads `SELECT *` rows into `out`, the columns found by name at the first row.
template <typename Row, typename Columns, typename Decode>
bool readRange(CAdoConnection& backup, const char* statement, const TimeRange& range,
               std::vector<Row>& out, Decode decode) {
    std::optional<Columns> columns;
    return backup.ExecuteEach(statement, {range.start, range.end}, [&](const RowView& row) {
        if (!columns)
            columns.emplace(row);
        out.push_back(decode(row, *columns));
        return true;
    });
}

struct DataColumns {
    explicit DataColumns(const RowView& row)
        : id(row.indexOf("ID")),
          time(row.indexOf("SaveTime")),
          temperature(row.indexOf("Temperature")),
          rh(row.indexOf("RH")),
          source(row.indexOf("EntrySource")) {}
    int id, time, temperature, rh, source;
};

struct AlarmColumns {
    explicit AlarmColumns(const RowView& row)
        : id(row.indexOf("ID")),
          time(row.indexOf("SaveTime")),
          event(row.indexOf("Alarm_Event")),
          temperature(row.indexOf("Temperature")),
          rh(row.indexOf("RH")),
          dValue(row.indexOf("D_Value")) {}
    int id, time, event, temperature, rh, dValue;
};

BackupTHData decodeData(const RowView& row, const DataColumns& c) {
    return {static_cast<int>(c.id < 0 ? 0 : row.integer(c.id)), textOf(row, c.time),
            numberOf(row, c.temperature), numberOf(row, c.rh), textOf(row, c.source)};
}

BackupAlarmData decodeAlarm(const RowView& row, const AlarmColumns& c) {
    return {static_cast<int>(c.id < 0 ? 0 : row.integer(c.id)), textOf(row, c.time),
            textOf(row, c.event), numberOf(row, c.temperature), numberOf(row, c.rh),
            textOf(row, c.dValue)};
}

bool insertedOne(CAdoConnection& db, const char* statement, const std::vector<DbValue>& values) {
    const Recordset r = db.Execute(statement, values);
    return !r.isNull() && r.recordsAffected() == 1;
}

bool insertRow(CAdoConnection& db, const BackupTHData& r) {
    return insertedOne(db, sql::kInsertTHDataWithSource,
                       {std::int64_t{r.id}, r.saveTime, OneDecimal(r.temperature),
                        OneDecimal(r.rh), r.entrySource});
}

bool insertRow(CAdoConnection& db, const BackupAlarmData& r) {
    return insertedOne(db, sql::kInsertAlarmData,
                       {std::int64_t{r.id}, r.saveTime, r.alarmEvent, OneDecimal(r.temperature),
                        OneDecimal(r.rh), r.dValue});
}

template <typename Row>
bool insertAll(CAdoConnection& db, const std::vector<Row>& rows, JobProgress& progress) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (progress.cancelled() || !insertRow(db, rows[i]))
            return false;
        if ((i + 1) % kProgressStep == 0)
            progress.setDone(static_cast<int64_t>(i + 2));  // the delete was the first step
    }
    return true;
}

}  // namespace

std::optional<BackupRange> ReadBackupRange(RecordTable table, const TimeRange& range,
                                           const std::string& backupPath) {
    CAdoConnection backup;
    if (!backup.ConnectAccess(backupPath, DbPassword()))
        return std::nullopt;
    BackupRange rows;
    rows.table = table;
    rows.range = range;
    const bool read =
        table == RecordTable::Data
            ? readRange<BackupTHData, DataColumns>(backup, sql::kSelectTHDataInRange, range,
                                                   rows.data, decodeData)
            : readRange<BackupAlarmData, AlarmColumns>(backup, sql::kSelectAlarmDataInRange,
                                                       range, rows.alarms, decodeAlarm);
    backup.Close();
    if (!read)
        return std::nullopt;
    return rows;
}

RestoreResult WriteRestore(const BackupRange& rows, int32_t userLevel, std::time_t now,
                           JobProgress& progress) {
    const bool data = rows.table == RecordTable::Data;
    progress.setTotal(static_cast<int64_t>(rows.rowCount()) + 1);
    DbSession session;
    if (!session.ok())
        return {RestoreOutcome::NoConnection};
    CAdoConnection& db = session.db();
    if (db.Execute(sql::kBegin).isNull())
        return {RestoreOutcome::DeleteFailed};
    const Recordset deleted = db.Execute(data ? sql::kDeleteTHDataRange : sql::kDeleteAlarmDataRange,
                                         {rows.range.start, rows.range.end});
    if (deleted.isNull()) {
        db.Execute(sql::kRollback);
        return {RestoreOutcome::DeleteFailed};
    }
    progress.setDone(1);
    AuditEntry entry;
    entry.userLevel = userLevel;
    entry.action = audit::kRestore;
    entry.saveTime = rows.range.start + " ~ " + rows.range.end;
    entry.oldValue = std::to_string(deleted.recordsAffected());
    entry.newValue = data ? "历史数据" : "报警记录";
    entry.rowCount = static_cast<int64_t>(rows.rowCount());
    const bool inserted = data ? insertAll(db, rows.data, progress)
                               : insertAll(db, rows.alarms, progress);
    if (inserted && !progress.cancelled() && AppendAudit(db, entry, now) &&
        !db.Execute(sql::kCommit).isNull()) {
        progress.setDone(progress.total());
        return {RestoreOutcome::Done, deleted.recordsAffected(), entry.rowCount};
    }
    db.Execute(sql::kRollback);
    return {progress.cancelled() ? RestoreOutcome::Cancelled : RestoreOutcome::InsertFailed};
}

RestoreResult RestoreFromBackup(RecordTable table, const TimeRange& range,
                                const std::string& backupPath, int32_t userLevel,
                                std::time_t now, JobProgress& progress) {
    const auto rows = ReadBackupRange(table, range, backupPath);
    if (!rows)
        return {RestoreOutcome::BackupUnreadable};
    return WriteRestore(*rows, userLevel, now, progress);
}

std::optional<std::string> RestoreMessage(RecordTable table, RestoreOutcome outcome) {
    const bool data = table == RecordTable::Data;
    switch (outcome) {
        case RestoreOutcome::Done:
            return data ? kRestoreDataDoneText : kRestoreAlarmDoneText;
        case RestoreOutcome::BackupUnreadable:
            return kBackupUnreadableText;
        case RestoreOutcome::NoConnection:
            return data ? kRestoreDataNoConnectionText : kRestoreAlarmNoConnectionText;
        case RestoreOutcome::DeleteFailed:
            return data ? kRestoreDataDeleteFailedText : kRestoreAlarmDeleteFailedText;
        case RestoreOutcome::InsertFailed:
            return data ? kRestoreDataInsertFailedText : kRestoreAlarmInsertFailedText;
        case RestoreOutcome::Cancelled:
            break;
    }
    return std::nullopt;
}

}  // namespace vth
