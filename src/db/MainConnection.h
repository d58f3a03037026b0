#pragma once

#include <string>

#include "db/CAdoConnection.h"
#include "db/DbMutex.h"

namespace vth {

// The one connection object of the main database, shared by every thread.
CAdoConnection& MainConnection();

// Taken around every open–execute–close sequence on `MainConnection` (and on the backup
// by the history collection). Not re-entrant (see DbMutex). Nobody shows a message or
// waits for one while holding it.
DbMutex& DbLock();

// Database password handed to ConnectAccess: $VORN_DB_PASSWORD, else "mossvale".
std::string DbPassword();

// "./THDataBase.mdb", relative to the working directory.
std::string MainDbPath();

// The central server of the main database: $VORN_DB_URL when set and not empty, else
// key 主数据库 of section 数据库 in sys.ini; empty means the local file. Read at every
// call, so a test or a restarted program sees the current setting. A password written
// into sys.ini is left out: the file is readable in the clear, and ~/.pgpass or
// PGPASSWORD hold it.
std::string MainDbUrl();

// True when sys.ini's 主数据库 is the setting in force and holds a password, which is
// not used.
bool IniDbUrlHoldsPassword();

// What the main database's sessions open: MainDbUrl() when set, else MainDbPath().
std::string MainDbLocation();

// "$VORN_BACKUP_ROOT/Termora/数据备份.mdb", the root defaulting to the home directory.
std::string BackupDbPath();

}  // namespace vth
