#include "db/NodeStore.h"

#include "db/CAdoConnection.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "db/MainConnection.h"
#include "link/NodeFrame.h"

namespace vth {

bool LoadPointsFromDatabase(PointTable& points, Notifier& notifier) {
    for (int n = 1; n <= kMaxPoints; ++n) {
        MonitorPoint& p = points[static_cast<std::size_t>(n - 1)];
        p.Id = static_cast<uint8_t>(n);
        p.Name = "监测点" + std::to_string(n);
    }
    Recordset rs;
    {
        DbSession s;
        if (s.ok())
            rs = s.db().Execute(sql::kSelectAllPoints);
    }
    if (rs.isNull()) {
        notifier.showMessage("加载ID数据时连接数据库失败！");
        return false;
    }
    for (; !rs.isEOF(); rs.moveNext()) {
        const int n = rs.getInt("ID");
        if (n < 1 || n > kMaxPoints)  // no record for such a row
            continue;
        MonitorPoint& p = points[static_cast<std::size_t>(n - 1)];
        p.Name = rs.get("ID_Name");
        p.WarnSwitch = rs.getInt("WarnSwitch");
        p.TempWarnUp = static_cast<float>(rs.getFloat("TempWarnUp"));
        p.TempWarnLow = static_cast<float>(rs.getFloat("TempWarnLow"));
        p.RHWarnUp = static_cast<float>(rs.getFloat("RHWarnUp"));
        p.RHWarnLow = static_cast<float>(rs.getFloat("RHWarnLow"));
        p.TempDValue = static_cast<float>(rs.getFloat("TempDValue"));
        p.RHDValue = static_cast<float>(rs.getFloat("RHDValue"));
    }
    return true;
}

bool StoreNodeSettings(uint8_t replyCode, int pointId, float a, float b) {
    const char* statement = nullptr;
    switch (replyCode) {
        case cmd::reply(cmd::kReadTempLimits): statement = sql::kUpdateTempLimits; break;
        case cmd::reply(cmd::kReadRHLimits): statement = sql::kUpdateRHLimits; break;
        case cmd::reply(cmd::kReadDValues): statement = sql::kUpdateDValues; break;
        default: return false;
    }
    DbSession s;
    if (!s.ok())
        return false;
    // Nodes report tenths; the float's binary tail is not stored.
    const Recordset rs =
        s.db().Execute(statement, {OneDecimal(a), OneDecimal(b), static_cast<int64_t>(pointId)});
    return !rs.isNull() && rs.recordsAffected() > 0;
}

std::optional<uint32_t> ReadNowSyncDataID(int pointId) {
    DbSession s;
    if (!s.ok())
        return std::nullopt;
    Recordset rs = s.db().Execute(sql::kSelectNowSyncDataID, {static_cast<int64_t>(pointId)});
    if (rs.isNull())
        return std::nullopt;
    if (rs.isEOF())
        return 0u;
    return static_cast<uint32_t>(std::strtoul(rs.get("NowSyncDataID").c_str(), nullptr, 10));
}

bool WriteNowSyncDataID(int pointId, uint32_t value) {
    DbSession s;
    if (!s.ok())
        return false;
    const Recordset rs = s.db().Execute(
        sql::kUpdateNowSyncDataID, {static_cast<int64_t>(value), static_cast<int64_t>(pointId)});
    return !rs.isNull() && rs.recordsAffected() > 0;
}

namespace {

// The backup, quiet: its failures would repeat with every record; the caller shows one
// lasting state instead.
bool openBackup(CAdoConnection& backup) {
    backup.SetTraceEnabled(false);
    return backup.ConnectAccess(BackupDbPath(), DbPassword());
}

bool insertBackupRow(CAdoConnection& backup, const std::vector<DbValue>& row) {
    std::vector<DbValue> params = row;
    params.insert(params.end(), row.begin(), row.end());
    return !backup.Execute(sql::kInsertTHDataIfMissing, params).isNull();
}

// The backup's copy of a record; true when the row is there afterwards.
bool writeBackupRow(const std::vector<DbValue>& row) {
    CAdoConnection backup;
    if (!openBackup(backup))
        return false;
    const bool written = insertBackupRow(backup, row);
    backup.Close();
    return written;
}

SaveRecordResult saveMainRow(CAdoConnection& db, const std::vector<DbValue>& row,
                             uint32_t recordNumber) {
    if (db.Execute(sql::kBegin).isNull())
        return SaveRecordResult::InsertFailed;
    if (db.Execute(sql::kInsertTHData, row).isNull()) {
        db.Execute(sql::kRollback);
        return SaveRecordResult::InsertFailed;
    }
    const Recordset moved =
        db.Execute(sql::kUpdateNowSyncDataID, {static_cast<int64_t>(recordNumber), row[0]});
    // Without a row to hold the position the record would be collected again next time.
    if (moved.isNull() || moved.recordsAffected() != 1) {
        db.Execute(sql::kRollback);
        return SaveRecordResult::PositionFailed;
    }
    if (db.Execute(sql::kCommit).isNull()) {
        db.Execute(sql::kRollback);
        return SaveRecordResult::InsertFailed;
    }
    return SaveRecordResult::Saved;
}

std::vector<DbValue> recordRow(int pointId, std::time_t time, float t, float h) {
    return {static_cast<int64_t>(pointId), SaveTimeText(time), OneDecimal(t), OneDecimal(h)};
}

}  // namespace

SaveRecordOutcome SaveSyncedRecord(int pointId, std::time_t time, float t, float h,
                                   uint32_t recordNumber) {
    DbSession s;
    if (!s.ok())
        return {SaveRecordResult::NoDatabase, false};
    const std::vector<DbValue> row = recordRow(pointId, time, t, h);
    const bool backupWritten = writeBackupRow(row);
    return {saveMainRow(s.db(), row, recordNumber), backupWritten};
}

SaveRecordResult SaveSyncedRecordMain(int pointId, std::time_t time, float t, float h,
                                      uint32_t recordNumber) {
    DbSession s;
    if (!s.ok())
        return SaveRecordResult::NoDatabase;
    return saveMainRow(s.db(), recordRow(pointId, time, t, h), recordNumber);
}

bool BackupSyncedRecord(int pointId, std::time_t time, float t, float h) {
    return writeBackupRow(recordRow(pointId, time, t, h));
}

bool CatchUpBackup(int pointId) {
    CAdoConnection backup;
    if (!openBackup(backup))
        return false;
    const int64_t id = pointId;
    const Recordset latest = backup.Execute(sql::kSelectLatestSaveTimeOfPoint, {id});
    if (latest.isNull())
        return false;
    const std::string from = latest.isEOF() ? std::string() : latest.get("Latest");
    Recordset rows;
    {
        DbSession s;
        if (!s.ok())
            return true;  // nothing to compare with; the backup itself is fine
        rows = s.db().Execute(sql::kSelectTHDataOfPointFrom, {id, from});
    }
    if (rows.isNull())
        return true;
    if (backup.Execute(sql::kBegin).isNull())
        return false;
    for (; !rows.isEOF(); rows.moveNext()) {
        const std::vector<DbValue> row = {id, rows.get("SaveTime"), rows.getFloat("Temperature"),
                                          rows.getFloat("RH")};
        if (!insertBackupRow(backup, row)) {
            backup.Execute(sql::kRollback);
            return false;
        }
    }
    return !backup.Execute(sql::kCommit).isNull();
}

}  // namespace vth
