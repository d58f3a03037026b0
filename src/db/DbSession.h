#pragma once

#include <mutex>
#include <string>

#include "db/CAdoConnection.h"
#include "db/DbMutex.h"

namespace vth {

// One database action's calling order as an object: take `DbLock`, connect, and on
// destruction close and release, whatever path the action leaves by.
//
//     DbSession s;
//     if (!s.ok()) { notifier.showMessage("..."); return; }   // already released
//     Recordset rs = s.db().Execute(sql::kSelectAllPoints);
//
// A failed connect closes and releases at once, so the caller may show its message
// right away without holding the lock.
//
// Sessions do not nest: a second one on the thread that already holds `DbLock` is a
// programming error. Debug builds abort with a text saying so; release builds refuse the
// inner session (`ok()` false, a trace line) and leave the outer one's connection alone.
class DbSession {
public:
    // The main database on `MainConnection`.
    DbSession();
    // Any file on a given connection object (the backup, a test file), also under
    // `DbLock`.
    DbSession(CAdoConnection& connection, const std::string& path);
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // A refused nested session hands out a connection that was never opened, so a
    // caller that skipped `ok()` cannot reach the outer session's one.
    CAdoConnection& db() { return m_nested ? m_unopened : m_connection; }
    // Closes and releases now, before the end of the scope (to show a message).
    void end();

private:
    CAdoConnection& m_connection;
    CAdoConnection m_unopened;
    std::unique_lock<DbMutex> m_lock;
    bool m_ok = false;
    bool m_nested = false;
};

}  // namespace vth
