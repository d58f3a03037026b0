#include "db/DbSchema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "settings/Md5.h"

namespace vth {

namespace {

constexpr const char* kCreateStatements[] = {
    "CREATE TABLE Monitor_ID (ID INTEGER PRIMARY KEY, ID_Name TEXT, WarnSwitch INTEGER, "
    "TempWarnUp REAL, TempWarnLow REAL, RHWarnUp REAL, RHWarnLow REAL, TempDValue REAL, "
    "RHDValue REAL, PlaneGraphNo INTEGER, PlaneGraphX INTEGER, PlaneGraphY INTEGER, "
    "NowSyncDataID INTEGER)",
    "CREATE TABLE TH_Data (ID INTEGER, SaveTime TEXT, Temperature REAL, RH REAL)",
    "CREATE TABLE Alarm_Data (ID INTEGER, SaveTime TEXT, Alarm_Event TEXT, Temperature REAL, "
    "RH REAL, D_Value TEXT)",
    "CREATE TABLE PlaneGraph (ID INTEGER, GraphName TEXT, GraphFilePath TEXT)",
    "CREATE TABLE UserPasswordID (UserID TEXT, PasswordID TEXT)",
    "CREATE INDEX TH_Data_ID_SaveTime ON TH_Data (ID, SaveTime)",
    "CREATE INDEX Alarm_Data_ID_SaveTime ON Alarm_Data (ID, SaveTime)",
};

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
    for (const char* sql : kCreateStatements)
        if (db.Execute(sql).isNull())
            return false;
    return true;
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
    bool ok = db.ConnectAccess(path, DbPassword()) && !db.Execute(sql::kBegin).isNull() &&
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
