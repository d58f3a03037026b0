#include "db/DbHandleKeeper.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>

#include "db/PgConnection.h"

namespace vth {

namespace {

bool statFile(const std::string& path, dev_t& dev, ino_t& ino) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

}  // namespace

DbHandleKeeper& DbHandleKeeper::instance() {
    static DbHandleKeeper keeper;
    return keeper;
}

DbHandleKeeper::~DbHandleKeeper() {
    closeAll();
}

void DbHandleKeeper::pruneLocked() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        dev_t dev;
        ino_t ino;
        if (statFile(it->path, dev, ino) && dev == it->dev && ino == it->ino) {
            ++it;
            continue;
        }
        sqlite3_close_v2(it->db);
        it = m_entries.erase(it);
    }
}

void DbHandleKeeper::keep(const std::string& path) {
    const std::string key = absolutePath(path);
    dev_t dev;
    ino_t ino;
    if (!statFile(key, dev, ino))
        return;

    std::lock_guard lock(m_mutex);
    pruneLocked();
    for (const Entry& e : m_entries)
        if (e.path == key && e.dev == dev && e.ino == ino)
            return;
    if (m_entries.size() >= kMaxFiles) {
        sqlite3_close_v2(m_entries.front().db);
        m_entries.erase(m_entries.begin());
    }

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(key.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_busy_timeout(db, 200);
    // One read opens the WAL; from then on the handle holds its shared lock on the
    // file, which is what keeps another connection's close from being the last one.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return;
    }
    m_entries.push_back({key, dev, ino, db});
}

void DbHandleKeeper::closeAll() {
    std::lock_guard lock(m_mutex);
    for (Entry& e : m_entries) sqlite3_close_v2(e.db);
    m_entries.clear();
}

std::size_t DbHandleKeeper::size() {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void CloseIdleDbHandles() {
    DbHandleKeeper::instance().closeAll();
    PgConnection::closeIdleSessions();
}

}  // namespace vth
