#pragma once

#include <string>
#include <vector>

namespace vth::test {

// An installed main database in the working directory and a backup root beside it
// (VORN_BACKUP_ROOT), for tests that run in a TempDir(chdir=true). The accounts' passwords
// are "user0", "admin1" and "senior2".
void makeInstalledDatabase(const std::string& backupRoot = "./backup-root");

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

}  // namespace vth::test
