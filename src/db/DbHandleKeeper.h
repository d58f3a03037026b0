#pragma once

#include <sys/types.h>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace vth {

// Keeps one idle SQLite handle open per database file for the life of the process.
//
// Every database action opens and closes its connection. In WAL mode the connection
// that closes last checkpoints the WAL into the file and deletes it, which costs
// several fsyncs and turns every action into a slow one. While an idle handle of ours
// still holds the file, an action's close is just a close. The idle handle holds no
// read snapshot, so checkpoints done at commit time are not held back.
//
// A handle whose file was deleted or replaced is dropped at the next open of any file;
// SQLite itself neither checkpoints nor deletes anything when it closes a moved file.
class DbHandleKeeper {
public:
    static DbHandleKeeper& instance();
    ~DbHandleKeeper();

    // Called after a connection to `path` opened and found a WAL database there.
    void keep(const std::string& path);
    // Closes every idle handle (each file gets its final checkpoint if nobody else has
    // it open). Used at exit and by tools that hand the file on.
    void closeAll();
    std::size_t size();

    static constexpr std::size_t kMaxFiles = 8;

private:
    struct Entry {
        std::string path;
        dev_t dev;
        ino_t ino;
        sqlite3* db;
    };

    DbHandleKeeper() = default;
    void pruneLocked();

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Closes the idle handles of every database file (see DbHandleKeeper) and the idle
// server sessions (see PgConnection).
void CloseIdleDbHandles();

}  // namespace vth
