#include "db/DbSchema.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>

#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "db/PgSql.h"
#include "settings/Md5.h"

namespace vth {

namespace {

struct TableSchema {
    const char* name;
    const char* create;
    const char* index;          // nullptr: none
    const char* serverCreate;   // the same table on PostgreSQL
};

// On the server, numbers are DOUBLE PRECISION (REAL would be single precision there) and
// SaveTime compares byte by byte whatever the server's locale, so text order stays time
// order as in SQLite.

constexpr TableSchema kTables[] = {
    {"Monitor_ID",
     "CREATE TABLE Monitor_ID (ID INTEGER PRIMARY KEY, ID_Name TEXT, WarnSwitch INTEGER, "
     "TempWarnUp REAL, TempWarnLow REAL, RHWarnUp REAL, RHWarnLow REAL, TempDValue REAL, "
     "RHDValue REAL, PlaneGraphNo INTEGER, PlaneGraphX INTEGER, PlaneGraphY INTEGER, "
     "NowSyncDataID INTEGER)",
     nullptr,
     "CREATE TABLE Monitor_ID (ID INTEGER PRIMARY KEY, ID_Name TEXT, WarnSwitch INTEGER, "
     "TempWarnUp DOUBLE PRECISION, TempWarnLow DOUBLE PRECISION, RHWarnUp DOUBLE PRECISION, "
     "RHWarnLow DOUBLE PRECISION, TempDValue DOUBLE PRECISION, RHDValue DOUBLE PRECISION, "
     "PlaneGraphNo INTEGER, PlaneGraphX INTEGER, PlaneGraphY INTEGER, NowSyncDataID INTEGER)"},
    // EntrySource: kHandEntryMarker on rows added by hand, '' on collected ones.
    {"TH_Data",
     "CREATE TABLE TH_Data (ID INTEGER, SaveTime TEXT, Temperature REAL, RH REAL, "
     "EntrySource TEXT NOT NULL DEFAULT '')",
     "CREATE INDEX TH_Data_ID_SaveTime ON TH_Data (ID, SaveTime)",
     "CREATE TABLE TH_Data (ID INTEGER, SaveTime TEXT COLLATE \"C\", "
     "Temperature DOUBLE PRECISION, RH DOUBLE PRECISION, EntrySource TEXT NOT NULL DEFAULT '')"},
    {"Alarm_Data",
     "CREATE TABLE Alarm_Data (ID INTEGER, SaveTime TEXT, Alarm_Event TEXT, Temperature REAL, "
     "RH REAL, D_Value TEXT)",
     "CREATE INDEX Alarm_Data_ID_SaveTime ON Alarm_Data (ID, SaveTime)",
     "CREATE TABLE Alarm_Data (ID INTEGER, SaveTime TEXT COLLATE \"C\", Alarm_Event TEXT, "
     "Temperature DOUBLE PRECISION, RH DOUBLE PRECISION, D_Value TEXT)"},
    {"PlaneGraph", "CREATE TABLE PlaneGraph (ID INTEGER, GraphName TEXT, GraphFilePath TEXT)",
     nullptr, nullptr},
    {"UserPasswordID", "CREATE TABLE UserPasswordID (UserID TEXT, PasswordID TEXT)", nullptr,
     nullptr},
};

constexpr bool tablesInStepWithTheirNames() {
    if (std::size(kTables) != kMainTables.size())
        return false;
    for (std::size_t i = 0; i < kMainTables.size(); ++i)
        if (std::string_view(kTables[i].name) != kMainTables[i])
            return false;
    return true;
}
static_assert(tablesInStepWithTheirNames());

const TableSchema* schemaOf(std::string_view table) {
    for (const TableSchema& t : kTables)
        if (table == t.name)
            return &t;
    return nullptr;
}

bool createTable(CAdoConnection& db, const TableSchema& t) {
    const char* create = db.IsServer() && t.serverCreate ? t.serverCreate : t.create;
    return !db.Execute(create).isNull() && (!t.index || !db.Execute(t.index).isNull());
}

bool hasTable(const std::vector<std::string>& names, std::string_view table) {
    for (const std::string& n : names)
        if (n.size() == table.size() && ::strncasecmp(n.data(), table.data(), n.size()) == 0)
            return true;
    return false;
}

constexpr const char* kInsertPoint =
    "INSERT INTO Monitor_ID (ID, ID_Name, WarnSwitch, TempWarnUp, TempWarnLow, RHWarnUp, "
    "RHWarnLow, TempDValue, RHDValue, PlaneGraphNo, PlaneGraphX, PlaneGraphY, NowSyncDataID) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kInsertAccount =
    "INSERT INTO UserPasswordID (UserID, PasswordID) VALUES (?,?)";

void removeDatabaseFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

bool checkPasswords(const std::map<std::string, std::string>& passwords, std::string& error) {
    for (const char* account : kAccountNames) {
        if (!passwords.count(account)) {
            error = std::string("no password given for account ") + account;
            return false;
        }
    }
    return true;
}

}  // namespace

bool CreateSchema(CAdoConnection& db) {
    for (const char* table : kMainTables)
        if (!createTable(db, *schemaOf(table)))
            return false;
    // Not one of the five the program needs to run: older files gain it at start-up.
    return !db.Execute(sql::kCreateAuditLog).isNull();
}

std::optional<std::vector<std::string>> MissingTables(CAdoConnection& db,
                                                       std::span<const char* const> tables) {
    const auto names = db.TableNames();
    if (!names)
        return std::nullopt;
    std::vector<std::string> missing;
    for (const char* table : tables)
        if (!hasTable(*names, table))
            missing.emplace_back(table);
    return missing;
}

bool CreateMissingTables(CAdoConnection& db, std::span<const char* const> tables) {
    const auto missing = MissingTables(db, tables);
    if (!missing)
        return false;
    if (missing->empty())
        return true;
    if (db.Execute(sql::kBegin).isNull())
        return false;
    for (const std::string& table : *missing) {
        const TableSchema* t = schemaOf(table);
        if (!t || !createTable(db, *t)) {
            db.Execute(sql::kRollback);
            return false;
        }
    }
    return !db.Execute(sql::kCommit).isNull();
}

bool InsertInitialRows(CAdoConnection& db, const std::map<std::string, std::string>& passwords) {
    for (int id = 1; id <= 255; ++id) {
        const std::vector<DbValue> row = {std::int64_t{id},
                                          "监测点" + std::to_string(id),
                                          std::int64_t{1},
                                          100.0,
                                          0.0,
                                          100.0,
                                          0.0,
                                          0.0,
                                          0.0,
                                          std::int64_t{0},
                                          std::int64_t{-1},
                                          std::int64_t{-1},
                                          std::int64_t{0}};
        if (db.Execute(kInsertPoint, row).isNull())
            return false;
    }
    for (const char* account : kAccountNames) {
        auto it = passwords.find(account);
        if (it == passwords.end())
            return false;
        if (db.Execute(kInsertAccount, {std::string(account), Md5Hex(it->second)}).isNull())
            return false;
    }
    return true;
}

bool CreateDatabaseFile(const std::string& path,
                        const std::map<std::string, std::string>& passwords, std::string& error) {
    if (!checkPasswords(passwords, error))
        return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == EEXIST ? path + ": the file exists already and is left as it is"
                                : path + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);

    CAdoConnection db;
    bool ok = db.ConnectEmptyFile(path, DbPassword()) && !db.Execute(sql::kBegin).isNull() &&
              CreateSchema(db) && InsertInitialRows(db, passwords) &&
              !db.Execute(sql::kCommit).isNull();
    if (!ok) {
        error = path + ": " + db.GetLastError();
        db.Close();
        removeDatabaseFiles(path);
        return false;
    }
    db.Close();
    return true;
}

}  // namespace vth

namespace vth {

bool CreateServerDatabase(const std::string& uri,
                          const std::map<std::string, std::string>& passwords,
                          std::string& error) {
    const std::string shown = pgsql::WithoutPassword(uri);
    if (!checkPasswords(passwords, error))
        return false;
    CAdoConnection db;
    if (!db.ConnectAccess(uri, DbPassword())) {
        error = shown + ": " + db.GetLastError();
        return false;
    }
    const auto missing = MissingTables(db, kMainTables);
    if (!missing) {
        error = shown + ": " + db.GetLastError();
        return false;
    }
    if (missing->size() != kMainTables.size()) {
        error = shown + ": the database holds the tables already and is left as it is";
        return false;
    }
    // One transaction: the server takes table creation back on a rollback as well.
    const bool ok = !db.Execute(sql::kBegin).isNull() && CreateSchema(db) &&
                    InsertInitialRows(db, passwords) && !db.Execute(sql::kCommit).isNull();
    if (!ok)
        error = shown + ": " + db.GetLastError();
    db.Close();
    return ok;
}

}  // namespace vth
