#pragma once

#include <cstddef>
#include <string>

// Every statement the program runs on its databases, in one place. Values are never
// formatted into the text: each `?` is bound in order through CAdoConnection::Execute.
// A time compared as a "#...#" date literal is bound as `SaveTime` text (SaveTimeText),
// which orders like the time. Numbers are bound as numbers; columns with number kinds
// turn numeric text (imported cells, typed edits) into numbers as well.
namespace vth::sql {

// --- Monitor_ID ------------------------------------------------------------------------

// Load all points.
inline constexpr const char* kSelectAllPoints = "select * from Monitor_ID order by ID ";
// Point name and alarm switch: (name, ID), (switch, ID).
inline constexpr const char* kUpdatePointName = "UPDATE Monitor_ID SET ID_Name = ? WHERE ID = ?";
inline constexpr const char* kUpdateWarnSwitch =
    "UPDATE Monitor_ID SET WarnSwitch = ? WHERE ID = ?";
// Limits and offsets a node confirmed: (upper, lower, ID), (temp offset, RH offset, ID).
inline constexpr const char* kUpdateTempLimits =
    "UPDATE Monitor_ID SET TempWarnUp = ? ,TempWarnLow = ? WHERE ID = ?";
inline constexpr const char* kUpdateRHLimits =
    "UPDATE Monitor_ID SET RHWarnUp = ?,RHWarnLow = ? WHERE ID = ?";
inline constexpr const char* kUpdateDValues =
    "UPDATE Monitor_ID SET TempDValue = ? , RHDValue = ? WHERE ID = ?";
// Collection progress: (ID); (count, ID).
inline constexpr const char* kSelectNowSyncDataID =
    "select NowSyncDataID from Monitor_ID where ID = ?";
inline constexpr const char* kUpdateNowSyncDataID =
    "UPDATE Monitor_ID SET NowSyncDataID = ? where ID = ?";
// Points on floor plans.
inline constexpr const char* kSelectPlacements =
    "SELECT ID,PlaneGraphNo,PlaneGraphX,PlaneGraphY FROM Monitor_ID ORDER BY ID";
inline constexpr const char* kSelectPlacedPoints =
    "SELECT ID,ID_Name,PlaneGraphNo,PlaneGraphX,PlaneGraphY FROM Monitor_ID ORDER BY ID";
// (name): where the points of that name are before a change by name, for its audit rows.
inline constexpr const char* kSelectPlacementsByName =
    "SELECT ID,PlaneGraphNo,PlaneGraphX,PlaneGraphY FROM Monitor_ID WHERE ID_Name=? ORDER BY ID";
// (plan, x, y, name): every point of that name moves. Plan and positions are bound as
// integers, also when the operator typed them.
inline constexpr const char* kPlacePointByName =
    "UPDATE Monitor_ID SET PlaneGraphNo=? ,PlaneGraphX=?,PlaneGraphY=? WHERE ID_Name=?";
// (name)
inline constexpr const char* kUnplacePointByName =
    "UPDATE Monitor_ID SET PlaneGraphNo=0,PlaneGraphX=-1,PlaneGraphY=-1 WHERE ID_Name=?";
inline constexpr const char* kUnplaceAllPoints =
    "UPDATE Monitor_ID SET PlaneGraphNo=0,PlaneGraphX=-1,PlaneGraphY=-1";
// A plan deleted: (its number) unplaces its points; (new number, old number) moves the
// points of each later plan down with it.
inline constexpr const char* kUnplacePointsOfPlan =
    "UPDATE Monitor_ID SET PlaneGraphNo=0,PlaneGraphX=-1,PlaneGraphY=-1 WHERE PlaneGraphNo= ?";
inline constexpr const char* kRenumberPlanPoints =
    "UPDATE Monitor_ID SET PlaneGraphNo=? WHERE PlaneGraphNo= ?";

// --- TH_Data ---------------------------------------------------------------------------

// Collected, added, restored and imported samples: (ID, SaveTime, Temperature, RH).
// Collected and entered values are bound as OneDecimal numbers; imported cells as the
// texts read.
inline constexpr const char* kInsertTHData =
    "insert into TH_Data (ID,SaveTime,Temperature,RH) VALUES (?,?,?,?)";
// A sample entered by hand: (ID, SaveTime, Temperature, RH, the hand-entry marker).
inline constexpr const char* kInsertTHDataByHand =
    "insert into TH_Data (ID,SaveTime,Temperature,RH,EntrySource) VALUES (?,?,?,?,?)";
// A sample restored from the backup keeps the backup's mark, '' where it had none:
// (ID, SaveTime, Temperature, RH, EntrySource).
inline constexpr const char* kInsertTHDataWithSource = kInsertTHDataByHand;
// A collected sample into the backup, skipped when that very row is already there (a
// collection cut off between the backup and the main write repeats the record):
// (ID, SaveTime, Temperature, RH) twice.
inline constexpr const char* kInsertTHDataIfMissing =
    "insert into TH_Data (ID,SaveTime,Temperature,RH) SELECT ?,?,?,? WHERE NOT EXISTS "
    "(SELECT 1 FROM TH_Data WHERE ID=? AND SaveTime=? AND Temperature=? AND RH=?)";
// The backup's catching up with the main file: its newest time of a point (ID), then the
// main file's rows of the point from that time on (ID, time).
inline constexpr const char* kSelectLatestSaveTimeOfPoint =
    "SELECT MAX(SaveTime) AS Latest FROM TH_Data WHERE ID=?";
inline constexpr const char* kSelectTHDataOfPointFrom =
    "SELECT ID, SaveTime, Temperature, RH FROM TH_Data WHERE ID=? AND SaveTime>=? "
    "ORDER BY SaveTime";
// One point's samples, all time (ID) or in a range (ID, start, end). EntrySource comes
// along so the lists and their exports can mark the rows entered by hand.
inline constexpr const char* kSelectTHDataOfPoint =
    "SELECT DISTINCT ID, SaveTime, Temperature, RH, EntrySource FROM TH_Data WHERE ID=? "
    "ORDER BY ID,SaveTime";
inline constexpr const char* kSelectTHDataOfPointInRange =
    "SELECT DISTINCT ID, SaveTime, Temperature, RH, EntrySource FROM TH_Data WHERE ID=? AND "
    "SaveTime>=? AND SaveTime<=? ORDER BY ID,SaveTime";
inline constexpr const char* kSelectTHDataAll =
    "SELECT DISTINCT ID, SaveTime, Temperature, RH, EntrySource FROM TH_Data ORDER BY ID,SaveTime";
// (start, end)
inline constexpr const char* kSelectTHDataAllInRange =
    "SELECT DISTINCT ID, SaveTime, Temperature, RH, EntrySource FROM TH_Data WHERE SaveTime "
    "BETWEEN ? AND ? ORDER BY ID,SaveTime";
// Several points: the head, Placeholders(n) for the IDs, then a tail: (IDs...) or
// (IDs..., start, end). The tails serve the Alarm_Data head too.
inline constexpr const char* kSelectTHDataOfPointsHead =
    "SELECT DISTINCT ID, SaveTime, Temperature, RH, EntrySource FROM TH_Data WHERE ID IN (";
inline constexpr const char* kSelectOfPointsTail = ") ORDER BY ID,SaveTime";
inline constexpr const char* kSelectOfPointsInRangeTail =
    ") AND SaveTime>=? AND SaveTime<=? ORDER BY ID,SaveTime";
// History curve: (ID); (ID, start, end).
inline constexpr const char* kSelectCurveOfPoint =
    "SELECT * FROM TH_Data WHERE ID=? ORDER BY ID,SaveTime";
inline constexpr const char* kSelectCurveOfPointInRange =
    "SELECT * FROM TH_Data WHERE ID=? AND SaveTime>=? AND SaveTime<=? ORDER BY ID,SaveTime";
// Restore from the backup: (start, end).
inline constexpr const char* kSelectTHDataInRange =
    "SELECT * FROM TH_Data WHERE SaveTime>=? and SaveTime<=?";
// Edit one sample: (temperature, RH, ID, SaveTime).
inline constexpr const char* kUpdateTHData =
    "UPDATE TH_Data SET Temperature = ? ,RH = ? where ID=? and SaveTime=?";
// (ID, SaveTime); (start, end, ID); (start, end); none.
inline constexpr const char* kDeleteTHDataOne = "delete from TH_Data where ID=? and SaveTime=?";
inline constexpr const char* kDeleteTHDataRangeOfPoint =
    "delete from TH_Data where SaveTime>=? and SaveTime<=? and ID=?";
inline constexpr const char* kDeleteTHDataRange =
    "delete from TH_Data where SaveTime>=? and SaveTime<=?";
inline constexpr const char* kDeleteTHDataAll = "delete from TH_Data";
// Pull out-of-range values back: (delta, limit, ID).
inline constexpr const char* kRaiseLowTemperatures =
    "UPDATE TH_Data SET Temperature=Temperature+? WHERE Temperature<=? AND ID=?";
inline constexpr const char* kRaiseLowRH = "UPDATE TH_Data SET RH=RH+? WHERE RH<=? AND ID=?";
inline constexpr const char* kLowerHighTemperatures =
    "UPDATE TH_Data SET Temperature=Temperature-?  WHERE Temperature>=? AND ID=?";
inline constexpr const char* kLowerHighRH = "UPDATE TH_Data SET RH=RH-? WHERE RH>=? AND ID=?";
// The rows those four statements may take, before they run, so each change can be
// counted and recorded: (ID, temp low, RH low, temp up, RH up).
inline constexpr const char* kSelectShiftCandidates =
    "SELECT ID, SaveTime, Temperature, RH FROM TH_Data WHERE ID=? AND (Temperature<=? OR "
    "RH<=? OR Temperature>=? OR RH>=?) ORDER BY SaveTime";

// --- Alarm_Data ------------------------------------------------------------------------

// (ID, SaveTime, event, temperature, RH, D_Value)
inline constexpr const char* kInsertAlarmData =
    "insert into Alarm_Data (ID,SaveTime,Alarm_Event,Temperature,RH,D_Value) VALUES "
    "(?,?,?,?,?,?)";
// Mains-power event: (SaveTime, event).
inline constexpr const char* kInsertMainsEvent =
    "insert into Alarm_Data (ID,SaveTime,Alarm_Event,Temperature,RH,D_Value) VALUES "
    "(0,?,?,0,0,'')";
// One point's events: (ID); (ID, start, end).
inline constexpr const char* kSelectAlarmsOfPoint =
    "SELECT DISTINCT ID, SaveTime, Alarm_Event, Temperature, RH, D_Value FROM Alarm_Data WHERE "
    "ID=? ORDER BY SaveTime";
inline constexpr const char* kSelectAlarmsOfPointInRange =
    "SELECT DISTINCT ID, SaveTime, Alarm_Event, Temperature, RH, D_Value FROM Alarm_Data WHERE "
    "ID=? AND SaveTime>=? AND SaveTime<=? ORDER BY SaveTime";
// Several points, with the tails above.
inline constexpr const char* kSelectAlarmsOfPointsHead =
    "SELECT DISTINCT ID, SaveTime, Alarm_Event, Temperature, RH, D_Value FROM Alarm_Data WHERE "
    "ID IN (";
// Restore from the backup: (start, end).
inline constexpr const char* kSelectAlarmDataInRange =
    "SELECT * FROM Alarm_Data WHERE SaveTime>=? and SaveTime<=?";
// (ID, SaveTime); (start, end, ID); (start, end); none.
inline constexpr const char* kDeleteAlarmDataOne =
    "delete from Alarm_Data where ID=? and SaveTime=?";
inline constexpr const char* kDeleteAlarmDataRangeOfPoint =
    "delete from Alarm_Data where SaveTime>=? and SaveTime<=? and ID=?";
inline constexpr const char* kDeleteAlarmDataRange =
    "delete from Alarm_Data where SaveTime>=? and SaveTime<=?";
inline constexpr const char* kDeleteAlarmDataAll = "delete from Alarm_Data";

// --- PlaneGraph ------------------------------------------------------------------------

// (ID, name, path); (name, path, ID). Names and paths are bound, so quotes in them are
// stored as typed.
inline constexpr const char* kInsertPlan =
    "insert into PlaneGraph (ID,GraphName,GraphFilePath) VALUES (?,?,?)";
inline constexpr const char* kUpdatePlan =
    "UPDATE PlaneGraph SET GraphName=?,GraphFilePath=? WHERE ID=?";
inline constexpr const char* kDeleteAllPlans = "DELETE FROM PlaneGraph";
inline constexpr const char* kSelectPlans = " SELECT * FROM PlaneGraph ORDER BY ID";

// --- UserPasswordID --------------------------------------------------------------------

// Log-in: (account, digest); password change: (account), then (digest, account).
inline constexpr const char* kSelectUserWithPassword =
    "SELECT * FROM UserPasswordID WHERE UserID = ? AND PasswordID = ?";
inline constexpr const char* kSelectUser = "SELECT * FROM UserPasswordID WHERE UserID = ?";
inline constexpr const char* kUpdatePassword =
    "UPDATE UserPasswordID SET PasswordID = ? WHERE UserID = ?";

// --- Backup file -----------------------------------------------------------------------

// (target path): a consistent copy of the open database, WAL content included.
inline constexpr const char* kCopyDatabaseInto = "VACUUM INTO ?";
// The backup keeps only TH_Data and Alarm_Data; dropped pages are zeroed and written
// through, so no copy of the password digests stays behind in free pages.
inline constexpr const char* kSecureDelete = "PRAGMA secure_delete=ON";
inline constexpr const char* kDropMonitorId = "DROP TABLE Monitor_ID";
inline constexpr const char* kDropPlaneGraph = "DROP TABLE PlaneGraph";
inline constexpr const char* kDropUserPasswordId = "DROP TABLE UserPasswordID";
// Moves the zeroed pages from the WAL into the file itself.
inline constexpr const char* kCheckpoint = "PRAGMA wal_checkpoint(TRUNCATE)";

// --- Hand-entered rows and the audit trail ---------------------------------------------

// EntrySource of TH_Data rows added by hand or imported; collected and restored rows keep ''.
inline constexpr const char* kHandEntryMarker = "手工录入";
// No row, only the column names: tells whether an older TH_Data lacks EntrySource.
inline constexpr const char* kSelectTHDataColumns = "SELECT * FROM TH_Data WHERE 1=0";
inline constexpr const char* kAddEntrySourceColumn =
    "ALTER TABLE TH_Data ADD COLUMN EntrySource TEXT NOT NULL DEFAULT ''";
// Seq is the key, so two writers can never both append the same row number.
inline constexpr const char* kCreateAuditLog =
    "CREATE TABLE Audit_Log (Seq INTEGER PRIMARY KEY, LogTime TEXT NOT NULL, "
    "UserLevel INTEGER NOT NULL, Account TEXT NOT NULL, Action TEXT NOT NULL, "
    "PointID INTEGER NOT NULL, SaveTime TEXT NOT NULL, OldValue TEXT NOT NULL, "
    "NewValue TEXT NOT NULL, RowCount INTEGER NOT NULL, PrevHash TEXT NOT NULL, "
    "Hash TEXT NOT NULL, Station TEXT NOT NULL DEFAULT '')";
// No row, only the column names: tells whether an older Audit_Log lacks Station (the host
// name of the station that wrote the row; '' on rows written before it existed).
inline constexpr const char* kSelectAuditColumns = "SELECT * FROM Audit_Log WHERE 1=0";
inline constexpr const char* kAddAuditStationColumn =
    "ALTER TABLE Audit_Log ADD COLUMN Station TEXT NOT NULL DEFAULT ''";
// The chain's end, to link the next row to.
inline constexpr const char* kSelectLastAuditRow =
    "SELECT Seq, Hash FROM Audit_Log WHERE Seq = (SELECT MAX(Seq) FROM Audit_Log)";
// (Seq, LogTime, UserLevel, Account, Action, PointID, SaveTime, OldValue, NewValue,
// RowCount, PrevHash, Hash, Station)
inline constexpr const char* kInsertAuditRow =
    "INSERT INTO Audit_Log (Seq, LogTime, UserLevel, Account, Action, PointID, SaveTime, "
    "OldValue, NewValue, RowCount, PrevHash, Hash, Station) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";
// The check walks the chain in slices: (first seq, seq past the slice); (seq).
inline constexpr const char* kSelectAuditSlice =
    "SELECT Seq, LogTime, UserLevel, Account, Action, PointID, SaveTime, OldValue, NewValue, "
    "RowCount, PrevHash, Hash, Station FROM Audit_Log WHERE Seq >= ? AND Seq < ? ORDER BY Seq";
inline constexpr const char* kSelectFirstAuditSeqFrom =
    "SELECT MIN(Seq) AS First FROM Audit_Log WHERE Seq >= ?";
inline constexpr const char* kSelectFirstAuditSeq = "SELECT MIN(Seq) AS First FROM Audit_Log";
// The viewer: (from, to) on LogTime.
inline constexpr const char* kSelectAuditRowsInRange =
    "SELECT Seq, LogTime, UserLevel, Account, Action, PointID, SaveTime, OldValue, NewValue, "
    "RowCount, PrevHash, Hash, Station FROM Audit_Log WHERE LogTime >= ? AND LogTime <= ? ORDER BY Seq";
// A new backup keeps TH_Data and Alarm_Data only; older main files have no audit trail.
inline constexpr const char* kDropAuditLog = "DROP TABLE IF EXISTS Audit_Log";

// --- Transactions ----------------------------------------------------------------------

inline constexpr const char* kBegin = "BEGIN IMMEDIATE";
inline constexpr const char* kCommit = "COMMIT";
inline constexpr const char* kRollback = "ROLLBACK";

// "?,?,?" with `count` marks, for the ID lists of the several-points queries.
inline std::string Placeholders(std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += i ? ",?" : "?";
    return s;
}

}  // namespace vth::sql
