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
    DbSession s;
    if (!s.ok()) {
        notifier.showMessage("加载ID数据时连接数据库失败！");
        return false;
    }
    Recordset rs = s.db().Execute(sql::kSelectAllPoints);
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext()) {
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
    return !s.db()
                // Nodes report tenths; the float's binary tail is not stored.
                .Execute(statement, {OneDecimal(a), OneDecimal(b), static_cast<int64_t>(pointId)})
                .isNull();
}

std::optional<uint32_t> ReadNowSyncDataID(int pointId) {
    DbSession s;
    if (!s.ok())
        return std::nullopt;
    Recordset rs = s.db().Execute(sql::kSelectNowSyncDataID, {static_cast<int64_t>(pointId)});
    if (rs.isNull() || rs.isEOF())
        return 0u;
    return static_cast<uint32_t>(std::strtoul(rs.get("NowSyncDataID").c_str(), nullptr, 10));
}

bool WriteNowSyncDataID(int pointId, uint32_t value) {
    DbSession s;
    if (!s.ok())
        return false;
    return !s.db()
                .Execute(sql::kUpdateNowSyncDataID,
                         {static_cast<int64_t>(value), static_cast<int64_t>(pointId)})
                .isNull();
}

SaveRecordResult SaveSyncedRecord(int pointId, std::time_t time, float t, float h,
                                  uint32_t recordNumber) {
    DbSession s;
    if (!s.ok())
        return SaveRecordResult::NoDatabase;
    const std::string when = SaveTimeText(time);
    const double t1 = OneDecimal(t);
    const double h1 = OneDecimal(h);
    const int64_t id = pointId;
    {
        // A missing or locked backup is not reported; the main database is what counts.
        CAdoConnection backup;
        if (backup.ConnectAccess(BackupDbPath(), DbPassword())) {
            backup.Execute(sql::kInsertTHDataIfMissing, {id, when, t1, h1, id, when, t1, h1});
            backup.Close();
        }
    }
    CAdoConnection& db = s.db();
    if (db.Execute(sql::kBegin).isNull())
        return SaveRecordResult::InsertFailed;
    if (db.Execute(sql::kInsertTHData, {id, when, t1, h1}).isNull()) {
        db.Execute(sql::kRollback);
        return SaveRecordResult::InsertFailed;
    }
    const Recordset moved =
        db.Execute(sql::kUpdateNowSyncDataID, {static_cast<int64_t>(recordNumber), id});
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

}  // namespace vth
