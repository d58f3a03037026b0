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
#include "settings/Md5.h"

namespace vth {

namespace {

struct TableSchema {
    const char* name;
    const char* create;
    const char* index;  // nullptr: none
};

constexpr TableSchema kTables[] = {
    {"Monitor_ID",
     "CREATE TABLE Monitor_ID (ID INTEGER PRIMARY KEY, ID_Name TEXT, WarnSwitch INTEGER, "
     "TempWarnUp REAL, TempWarnLow REAL, RHWarnUp REAL, RHWarnLow REAL, TempDValue REAL, "
     "RHDValue REAL, PlaneGraphNo INTEGER, PlaneGraphX INTEGER, PlaneGraphY INTEGER, "
     "NowSyncDataID INTEGER)",
     nullptr},
    // EntrySource: kHandEntryMarker on rows added by hand, '' on collected ones.
    {"TH_Data",
     "CREATE TABLE TH_Data (ID INTEGER, SaveTime TEXT, Temperature REAL, RH REAL, "
     "EntrySource TEXT NOT NULL DEFAULT '')",
     "CREATE INDEX TH_Data_ID_SaveTime ON TH_Data (ID, SaveTime)"},
    {"Alarm_Data",
     "CREATE TABLE Alarm_Data (ID INTEGER, SaveTime TEXT, Alarm_Event TEXT, Temperature REAL, "
     "RH REAL, D_Value TEXT)",
     "CREATE INDEX Alarm_Data_ID_SaveTime ON Alarm_Data (ID, SaveTime)"},
    {"PlaneGraph", "CREATE TABLE PlaneGraph (ID INTEGER, GraphName TEXT, GraphFilePath TEXT)",
     nullptr},
    {"UserPasswordID", "CREATE TABLE UserPasswordID (UserID TEXT, PasswordID TEXT)", nullptr},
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
    return !db.Execute(t.create).isNull() && (!t.index || !db.Execute(t.index).isNull());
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
    for (const char* account : kAccountNames) {
        if (!passwords.count(account)) {
            error = std::string("no password given for account ") + account;
            return false;
        }
    }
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
