#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/CAdoConnection.h"

namespace vth {

// The three operator accounts, by level 0, 1, 2.
inline constexpr std::array<const char*, 3> kAccountNames = {"普通用户", "管理员", "高级管理员"};

// The tables the main database holds, and the ones the backup keeps of them.
inline constexpr std::array<const char*, 5> kMainTables = {"Monitor_ID", "TH_Data", "Alarm_Data",
                                                           "PlaneGraph", "UserPasswordID"};
inline constexpr std::array<const char*, 2> kBackupTables = {"TH_Data", "Alarm_Data"};

// Creates the five tables, the indexes and the audit trail's table on an open, empty
// database.
bool CreateSchema(CAdoConnection& db);

// Which of `tables` the open database lacks (names match without regard to letter case,
// as Jet's did); nullopt when its tables cannot be read.
std::optional<std::vector<std::string>> MissingTables(CAdoConnection& db,
                                                       std::span<const char* const> tables);

// Creates those of `tables` the open database lacks, each with its index, in one
// transaction. True when none is missing afterwards.
bool CreateMissingTables(CAdoConnection& db, std::span<const char* const> tables);

// Fills a new database: point rows 1…255 with the values before any setting, and one
// UserPasswordID row per account with the MD5 digest of its password.
bool InsertInitialRows(CAdoConnection& db, const std::map<std::string, std::string>& passwords);

// Makes the database file the program is installed with: a new file (never an existing
// one), mode 0600, schema and initial rows in one transaction. `passwords` maps each
// account name of kAccountNames to its clear password. On failure nothing is left at
// `path` and `error` says why.
bool CreateDatabaseFile(const std::string& path,
                        const std::map<std::string, std::string>& passwords, std::string& error);

// The same on a PostgreSQL server (`uri`, password from ~/.pgpass or PGPASSWORD): schema
// and initial rows in one transaction, into a database that holds none of the five
// tables; one that holds any of them is refused and left as it is.
bool CreateServerDatabase(const std::string& uri,
                          const std::map<std::string, std::string>& passwords,
                          std::string& error);

}  // namespace vth
