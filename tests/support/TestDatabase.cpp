#include "support/TestDatabase.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "db/CAdoConnection.h"
#include "db/DbSchema.h"
#include "support/PgCluster.h"

namespace vth::test {

void makeInstalledDatabase(const std::string& backupRoot) {
    std::string error;
    const std::map<std::string, std::string> passwords = {
        {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};
    if (!CreateDatabaseFile("./THDataBase.mdb", passwords, error))
        throw std::runtime_error("test database: " + error);
    std::filesystem::create_directories(backupRoot);
    ::setenv("VORN_BACKUP_ROOT", std::filesystem::absolute(backupRoot).c_str(), 1);
}

const char* engineName(Engine engine) {
    return engine == Engine::File ? "File" : "Server";
}

bool installMainDatabase(Engine engine, std::string& skipReason, const std::string& backupRoot) {
    ::unsetenv("VORN_DB_URL");
    if (engine == Engine::File) {
        makeInstalledDatabase(backupRoot);
        return true;
    }
    PgCluster* cluster = PgCluster::shared();
    if (!cluster) {
        skipReason = PgCluster::unavailableReason();
        return false;
    }
    const std::string url = cluster->createDatabase();
    if (url.empty())
        throw std::runtime_error("test server: no database could be created");
    std::string error;
    const std::map<std::string, std::string> passwords = {
        {"普通用户", "user0"}, {"管理员", "admin1"}, {"高级管理员", "senior2"}};
    if (!CreateServerDatabase(url, passwords, error))
        throw std::runtime_error("test server database: " + error);
    ::setenv("VORN_DB_URL", url.c_str(), 1);
    std::filesystem::create_directories(backupRoot);
    ::setenv("VORN_BACKUP_ROOT", std::filesystem::absolute(backupRoot).c_str(), 1);
    return true;
}

void forgetMainDatabase() {
    ::unsetenv("VORN_DB_URL");
}

std::vector<SampleRow> readSamples(const std::string& path) {
    CAdoConnection db;
    std::vector<SampleRow> out;
    if (!db.ConnectAccess(path, ""))
        return out;
    Recordset rs = db.Execute("SELECT ID, SaveTime, Temperature, RH FROM TH_Data ORDER BY ID, SaveTime");
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext())
        out.push_back({rs.getInt("ID"), rs.get("SaveTime"), rs.getFloat("Temperature"),
                       rs.getFloat("RH")});
    db.Close();
    return out;
}

std::string readPointColumn(const std::string& path, int id, const std::string& column) {
    CAdoConnection db;
    if (!db.ConnectAccess(path, ""))
        return {};
    Recordset rs = db.Execute("SELECT * FROM Monitor_ID WHERE ID = ?", {static_cast<int64_t>(id)});
    std::string v = rs.isNull() || rs.isEOF() ? std::string() : rs.get(column);
    db.Close();
    return v;
}

bool execOn(const std::string& path, const std::string& sql) {
    CAdoConnection db;
    return db.ConnectAccess(path, "") && !db.Execute(sql).isNull();
}

std::vector<std::string> tableNames(const std::string& path) {
    CAdoConnection db;
    if (!db.ConnectAccess(path, ""))
        return {};
    std::vector<std::string> names = db.TableNames().value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> declarationsOf(const std::string& path, const std::string& table) {
    CAdoConnection db;
    std::vector<std::string> out;
    if (!db.ConnectAccess(path, ""))
        return out;
    Recordset rs = db.Execute("SELECT sql FROM sqlite_master WHERE tbl_name = ? ORDER BY name",
                              {table});
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext()) out.push_back(rs.get("sql"));
    return out;
}

std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_directory()) {
            out[name + "/"] = {};
            continue;
        }
        std::ifstream f(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << f.rdbuf();
        out[name] = bytes.str();
    }
    return out;
}

}  // namespace vth::test
