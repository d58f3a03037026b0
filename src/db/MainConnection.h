#pragma once

#include <mutex>
#include <string>

#include "db/CAdoConnection.h"

namespace vth {

// The one connection object of the main database, shared by every thread.
CAdoConnection& MainConnection();

// Taken around every open–execute–close sequence on `MainConnection` (and on the backup
// by the history collection). Re-entrant for the thread that holds it. Nobody shows a
// message or waits for one while holding it.
std::recursive_mutex& DbLock();

// Database password carried in connection strings: $VORN_DB_PASSWORD, else "mossvale".
std::string DbPassword();

// "./THDataBase.mdb", relative to the working directory.
std::string MainDbPath();

// "$VORN_BACKUP_ROOT/Termora/数据备份.mdb", the root defaulting to the home directory.
std::string BackupDbPath();

}  // namespace vth
