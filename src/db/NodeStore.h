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
// "加载ID数据时连接数据库失败！" when the database cannot be opened; false then.
bool LoadPointsFromDatabase(PointTable& points, Notifier& notifier);

// Limits or offsets a node reported (reply 0x92, 0x93 or 0x94) into the point's row.
bool StoreNodeSettings(uint8_t replyCode, int pointId, float a, float b);

// Collection position of a point: nullopt when the database cannot be opened; 0 for a
// point without a row.
std::optional<uint32_t> ReadNowSyncDataID(int pointId);
bool WriteNowSyncDataID(int pointId, uint32_t value);

enum class SaveRecordResult { Saved, NoDatabase, InsertFailed, PositionFailed };

// Stores one collected record: into the backup first (skipped when already there), then
// the main insert and the advance of NowSyncDataID as one transaction, so the main
// database never holds the row without the position or the position without the row.
SaveRecordResult SaveSyncedRecord(int pointId, std::time_t time, float temperature,
                                  float humidity, uint32_t recordNumber);

}  // namespace vth
