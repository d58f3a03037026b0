#pragma once

#include <mutex>
#include <string>

#include "db/CAdoConnection.h"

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
    CAdoConnection& db() { return m_connection; }
    // Closes and releases now, before the end of the scope (to show a message).
    void end();

private:
    CAdoConnection& m_connection;
    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_ok = false;
};

}  // namespace vth
