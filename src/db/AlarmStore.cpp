#include "db/AlarmStore.h"

#include "db/CAdoConnection.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "db/MainConnection.h"

namespace vth {

namespace {

std::vector<DbValue> rowValues(const AlarmRow& r) {
    const double t = r.hasValues ? OneDecimal(r.temperature) : 0.0;
    const double h = r.hasValues ? OneDecimal(r.humidity) : 0.0;
    return {static_cast<int64_t>(r.pointId), SaveTimeText(r.time), r.event, t, h, r.deviation};
}

bool insertAll(CAdoConnection& db, const std::vector<AlarmRow>& rows) {
    if (db.Execute(sql::kBegin).isNull())
        return false;
    for (const AlarmRow& r : rows) {
        const Recordset rs = db.Execute(sql::kInsertAlarmData, rowValues(r));
        if (rs.isNull() || rs.recordsAffected() != 1) {
            db.Execute(sql::kRollback);
            return false;
        }
    }
    if (db.Execute(sql::kCommit).isNull()) {
        db.Execute(sql::kRollback);
        return false;
    }
    return true;
}

}  // namespace

bool SaveAlarmRowsMain(const std::vector<AlarmRow>& rows) {
    if (rows.empty())
        return true;
    DbSession s;
    return s.ok() && insertAll(s.db(), rows);
}

bool SaveAlarmRowsBackup(const std::vector<AlarmRow>& rows) {
    if (rows.empty())
        return true;
    CAdoConnection backup;
    backup.SetTraceEnabled(false);
    if (!backup.ConnectAccess(BackupDbPath(), DbPassword()))
        return false;
    const bool written = insertAll(backup, rows);
    backup.Close();
    return written;
}

}  // namespace vth
