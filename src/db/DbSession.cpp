#include "db/DbSession.h"

#include "db/MainConnection.h"

namespace vth {

DbSession::DbSession() : DbSession(MainConnection(), MainDbPath()) {}

DbSession::DbSession(CAdoConnection& connection, const std::string& path)
    : m_connection(connection), m_lock(DbLock()) {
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
