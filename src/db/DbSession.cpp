#include "db/DbSession.h"

#include <cstdio>
#include <cstdlib>

#include "db/DbTrace.h"
#include "db/MainConnection.h"

namespace vth {

namespace {

constexpr const char* kNestedText =
    "DbSession refused: a database sequence was started inside another one on the same "
    "thread, which would reopen the shared connection and roll back the outer one\n";

}  // namespace

DbSession::DbSession() : DbSession(MainConnection(), MainDbLocation()) {}

DbSession::DbSession(CAdoConnection& connection, const std::string& path)
    : m_connection(connection) {
    DbMutex& lock = DbLock();
    if (lock.heldByThisThread()) {
        m_nested = true;
#ifndef NDEBUG
        std::fputs(kNestedText, stderr);
        std::abort();
#else
        dbTrace(kNestedText);
        return;
#endif
    }
    m_lock = std::unique_lock(lock);
    m_ok = m_connection.ConnectAccess(path, DbPassword(), -1);
    if (!m_ok)
        end();
}

DbSession::~DbSession() {
    end();
}

void DbSession::end() {
    if (!m_lock.owns_lock())
        return;
    m_connection.Close();
    m_ok = false;
    m_lock.unlock();
}

}  // namespace vth
