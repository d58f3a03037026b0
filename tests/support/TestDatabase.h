#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vth::test {

// An installed main database in the working directory and a backup root beside it
// (VORN_BACKUP_ROOT), for tests that run in a TempDir(chdir=true). The accounts' passwords
// are "user0", "admin1" and "senior2".
void makeInstalledDatabase(const std::string& backupRoot = "./backup-root");

// Where a test keeps the main database: the SQLite file, or a new database of its own on
// the test cluster (PgCluster), named to the program by VORN_DB_URL.
enum class Engine { File, Server };
const char* engineName(Engine engine);

// makeInstalledDatabase on `engine`. False when the server engine cannot run here, with
// the reason to skip by. The backup stays a local file either way.
bool installMainDatabase(Engine engine, std::string& skipReason,
                         const std::string& backupRoot = "./backup-root");
// Forgets the server database of the test (VORN_DB_URL).
void forgetMainDatabase();

struct SampleRow {
    int id;
    std::string saveTime;
    double temperature;
    double rh;
    bool operator==(const SampleRow&) const = default;
};

// Every TH_Data row of a database file, ordered by ID then SaveTime.
std::vector<SampleRow> readSamples(const std::string& path);
// A Monitor_ID column of one point as text; empty when unreadable.
std::string readPointColumn(const std::string& path, int id, const std::string& column);

// Runs one statement on a database file; false when it cannot be opened or the statement
// fails. For arranging faults: dropped tables, triggers.
bool execOn(const std::string& path, const std::string& sql);
// The tables of a database file, sorted; empty when it cannot be opened.
std::vector<std::string> tableNames(const std::string& path);
// How a table and its indexes are declared in a database file, in name order.
std::vector<std::string> declarationsOf(const std::string& path, const std::string& table);

// Every file and folder under `root` (folders end in "/") with the bytes of each file.
std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root);

}  // namespace vth::test
