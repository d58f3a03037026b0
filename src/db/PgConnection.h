#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/DbValue.h"
#include "db/Recordset.h"
#include "db/RowView.h"

struct pg_conn;

namespace vth {

// One libpq connection to a PostgreSQL server, the engine CAdoConnection uses when it is
// handed a server URI. Statements arrive in the program's own form (`?` marks, "BEGIN
// IMMEDIATE"); values go as text with their types, rows come back as the texts SQLite
// would have given. Failures are results with their entries, never exceptions.
class PgConnection {
public:
    struct Error {
        std::string description;
        std::string state;  // SQLSTATE
    };

    // The password comes from the URI's usual sources (~/.pgpass, PGPASSWORD); a
    // connection attempt waits at most `connectSeconds` (libpq's minimum is 2).
    // A session an earlier connection left idle is taken again when nothing libpq reads
    // to make one (the URI, the PG* variables, HOME) has changed since.
    static std::unique_ptr<PgConnection> connect(const std::string& uri, int connectSeconds,
                                                 std::vector<Error>& errors);
    // Keeps the session for the next connect when it is sound and outside a transaction
    // (up to kMaxIdleSessions), else ends it.
    ~PgConnection();
    // Ends every kept session.
    static void closeIdleSessions();
    static constexpr std::size_t kMaxIdleSessions = 4;
    // A session idle longer is ended rather than taken again: a network that dropped it
    // silently would hold the next statement until TCP gives up. Settable for tests.
    static void setMaxIdleAge(std::chrono::milliseconds age);
    static constexpr std::chrono::milliseconds kDefaultMaxIdleAge{30000};

    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // A statement running longer than `statementMs` or waiting for a lock longer than
    // `lockMs` fails instead of holding its thread (0: no limit).
    bool setTimeouts(int statementMs, int lockMs, std::vector<Error>& errors);

    Recordset execute(const std::string& sql, const std::vector<DbValue>& params,
                      std::vector<Error>& errors);
    bool executeEach(const std::string& sql, const std::vector<DbValue>& params,
                     const std::function<bool(const RowView&)>& onRow,
                     std::vector<Error>& errors);
    // Tables of the connection's schema; nullopt when they cannot be read.
    std::optional<std::vector<std::string>> tableNames(std::vector<Error>& errors);

    // Rolls back a transaction left open.
    void rollbackOpenTransaction();

private:
    PgConnection(pg_conn* conn, std::string key) : m_conn(conn), m_key(std::move(key)) {}

    pg_conn* m_conn;
    std::string m_key;  // what the session was made from
    bool m_keepable = true;
};

}  // namespace vth
