#pragma once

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
    static std::unique_ptr<PgConnection> connect(const std::string& uri, int connectSeconds,
                                                 std::vector<Error>& errors);
    ~PgConnection();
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
    explicit PgConnection(pg_conn* conn) : m_conn(conn) {}

    pg_conn* m_conn;
};

}  // namespace vth
