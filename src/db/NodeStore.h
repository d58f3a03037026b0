#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#include "common/Notifier.h"
#include "link/PointTable.h"

namespace vth {

// The database actions of the node link and of the point table's start-up load. Each is
// one complete DbLock–connect–execute–close sequence on the main database.

// Names every point "监测点%d", then reads every Monitor_ID row into its record. Shows
// "加载ID数据时连接数据库失败！" when the database cannot be opened or read; false then.
bool LoadPointsFromDatabase(PointTable& points, Notifier& notifier);

// Limits or offsets a node reported (reply 0x92, 0x93 or 0x94) into the point's row.
// False when nothing was stored, a point without a row included.
bool StoreNodeSettings(uint8_t replyCode, int pointId, float a, float b);

// Collection position of a point: nullopt when the database cannot be opened or read; 0
// for a point without a row.
std::optional<uint32_t> ReadNowSyncDataID(int pointId);
// False when no row took the value.
bool WriteNowSyncDataID(int pointId, uint32_t value);

enum class SaveRecordResult { Saved, NoDatabase, InsertFailed, PositionFailed };

struct SaveRecordOutcome {
    SaveRecordResult result;  // the main database
    bool backupWritten;       // the row is in the backup now (inserted, or already there)
};

// Stores one collected record: into the backup first (skipped when already there), then
// the main insert and the advance of NowSyncDataID as one transaction, so the main
// database never holds the row without the position or the position without the row.
// A backup that is missing, locked or refuses the row leaves the main write as it is and
// is tried again with the next record; it traces nothing, the caller reports it once.
SaveRecordOutcome SaveSyncedRecord(int pointId, std::time_t time, float temperature,
                                   float humidity, uint32_t recordNumber);

// The two halves of SaveSyncedRecord, for the collection, which writes the backup's copy
// while the next record is on the line: the main insert with the position, and the
// backup's copy (true when the row is in the backup afterwards).
SaveRecordResult SaveSyncedRecordMain(int pointId, std::time_t time, float temperature,
                                      float humidity, uint32_t recordNumber);
bool BackupSyncedRecord(int pointId, std::time_t time, float temperature, float humidity);

// Copies into the backup the point's main rows from the backup's newest row of that point
// on, each unless already there: the rows a stop between the two writes or an unwritable
// backup left out. True when the backup holds them afterwards.
bool CatchUpBackup(int pointId);

}  // namespace vth
