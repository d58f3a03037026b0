#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/DbValue.h"
#include "db/Recordset.h"
#include "db/RowView.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vth {

class PgConnection;

// The one wrapper every database action goes through, over one SQLite connection, or a
// PostgreSQL one when the name it is handed is a server URI ("postgresql://...").
//
// It keeps the interface of the Jet connection it stands in for, but a file is always
// named by its path, never parsed out of a connection string: a path may hold ";" or
// "Data Source=" (from $HOME or $VORN_BACKUP_ROOT) and must still reach that very file.
// The connection string is kept for traces only and never carries the password, which
// SQLite has no use for; a server URI is kept with its password taken out. Statements
// stay the same on both engines: the wrapper owns what the server spells otherwise
// (transactions, the engine's settings, its table list). Failures never escape: each operation writes its trace line
// (see DbTrace.h) unless the connection was made quiet, and returns its failure result.
//
// Not thread-safe by itself; the shared `MainConnection` is used under `DbLock`.
class CAdoConnection {
public:
    CAdoConnection();
    virtual ~CAdoConnection();
    CAdoConnection(const CAdoConnection&) = delete;
    CAdoConnection& operator=(const CAdoConnection&) = delete;

    // "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=<path>", for traces.
    static std::string BuildConnectionString(const std::string& path);

    // Opens exactly `path`, which must exist and be a writable database: a missing file
    // is never created, and an empty or foreign file is never turned into a database.
    // A server URI connects to that server instead. Closes first if open. `password`
    // and `options` are accepted and unused (a server's password comes from ~/.pgpass
    // or PGPASSWORD).
    bool ConnectAccess(const std::string& path, const std::string& password, long options = -1);
    // Same for a file that exists and holds nothing yet, made by the caller to build a
    // new database in; a file (or server database) that holds any table is refused.
    bool ConnectEmptyFile(const std::string& path, const std::string& password);
    // Opens the file of the last ConnectAccess again (Jet's Open with an empty string).
    bool Reopen();
    // Rolls back a transaction left open, then closes.
    void Close();
    bool IsOpen() const;
    // Runs one statement with its `?` values bound in order. Returns its rows, an empty
    // recordset for a statement without rows, the null recordset on failure.
    // Transactions are statements too: "BEGIN IMMEDIATE" ... "COMMIT" / "ROLLBACK".
    Recordset Execute(const std::string& sql, const std::vector<DbValue>& params = {},
                      long options = 1);
    // Same for a query whose rows are too many to hold: each row goes to `onRow` as it
    // is read and is gone after; `onRow` returns false to stop reading. False when the
    // statement failed (traced as Execute); a stop asked by `onRow` is no failure.
    bool ExecuteEach(const std::string& sql, const std::vector<DbValue>& params,
                     const std::function<bool(const RowView&)>& onRow);
    // How long a statement waits for a file that another connection has locked. The
    // wait is capped at kMaxBusyWaitSeconds so a lock held elsewhere never stalls a
    // thread (the link's dispatcher among them) for the full time asked; 0 means "as
    // long as allowed", that is the cap.
    bool SetConnectTimeOut(int seconds);
    // One "Description: ...\r\nState: ..., Native: ..., Source: ...\r\n" block per error
    // of the last failed operation.
    std::string GetLastError() const;
    // The first error's description alone; empty when there was none.
    std::string LastErrorDescription() const {
        return m_errors.empty() ? std::string() : m_errors.front().description;
    }
    // Whether the last failed open found something that is no database: foreign or
    // damaged content, or an empty file. Not for a file that is missing or locked.
    bool LastOpenFoundNoDatabase() const;

    // Names of the tables of the open database; nullopt when they cannot be read.
    std::optional<std::vector<std::string>> TableNames();
    // Makes every other connection to the same database that asks for `key` wait until
    // this one's transaction ends, so a read of a table's end and the row appended after
    // it are one step among several stations. On the server an advisory lock; on a file
    // nothing, as "BEGIN IMMEDIATE" already holds the file's write lock. Call inside the
    // transaction. False when the lock could not be had (waited past the time-out).
    bool LockUntilTransactionEnds(std::int64_t key);
    // Whether the open connection is to a PostgreSQL server rather than a file.
    bool IsServer() const { return m_pg != nullptr; }

    // A quiet connection writes no trace lines (its failures are still results and
    // GetLastError). For a file whose failures the caller reports as one lasting state.
    void SetTraceEnabled(bool enabled) { m_traceEnabled = enabled; }
    const std::string& ConnectionString() const { return m_connectionString; }
    int busyTimeoutMs() const;

    static constexpr int kMaxBusyWaitSeconds = 3;
    static constexpr int kDefaultTimeOutSeconds = 15;

private:
    struct ErrorEntry {
        std::string description;
        std::string state;
        int native;
        const char* source;
    };

    bool openPath(const std::string& path, bool expectEmpty);
    bool openFile(const std::string& path, bool expectEmpty);
    bool openServer(const std::string& uri, bool expectEmpty);
    void applyServerTimeOuts();
    // The statement with its values bound; null with the error noted on failure.
    sqlite3_stmt* prepareBound(const std::string& sql, const std::vector<DbValue>& params);
    void addError(int code, const std::string& description);
    void addSqliteError(sqlite3* db, int code);
    void trace(const char* format, const std::string& message, const char* file,
               int line) const;

    std::string m_path;
    std::string m_connectionString;
    sqlite3* m_db = nullptr;
    std::unique_ptr<PgConnection> m_pg;
    int m_timeOutSeconds = kDefaultTimeOutSeconds;
    bool m_traceEnabled = true;
    std::vector<ErrorEntry> m_errors;
};

}  // namespace vth
