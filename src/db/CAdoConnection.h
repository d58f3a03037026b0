#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/DbValue.h"
#include "db/Recordset.h"
#include "db/RowView.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vth {

// The one wrapper every database action goes through, over one SQLite connection.
//
// It keeps the interface of the Jet connection it stands in for, but a file is always
// named by its path, never parsed out of a connection string: a path may hold ";" or
// "Data Source=" (from $HOME or $VORN_BACKUP_ROOT) and must still reach that very file.
// The connection string is kept for traces only and never carries the password, which
// SQLite has no use for. Failures never escape: each operation writes its trace line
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
    // Closes first if open. `password` and `options` are accepted and unused.
    bool ConnectAccess(const std::string& path, const std::string& password, long options = -1);
    // Same for a file that exists and holds nothing yet, made by the caller to build a
    // new database in; a file that holds anything is refused.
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
    // Whether the last failed open found something that is no database: foreign or
    // damaged content, or an empty file. Not for a file that is missing or locked.
    bool LastOpenFoundNoDatabase() const;

    // Names of the tables of the open database; nullopt when they cannot be read.
    std::optional<std::vector<std::string>> TableNames();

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
    };

    bool openPath(const std::string& path, bool expectEmpty);
    bool openFile(const std::string& path, bool expectEmpty);
    // The statement with its values bound; null with the error noted on failure.
    sqlite3_stmt* prepareBound(const std::string& sql, const std::vector<DbValue>& params);
    void addError(int code, const std::string& description);
    void addSqliteError(sqlite3* db, int code);
    void trace(const char* format, const std::string& message, const char* file,
               int line) const;

    std::string m_path;
    std::string m_connectionString;
    sqlite3* m_db = nullptr;
    int m_timeOutSeconds = kDefaultTimeOutSeconds;
    bool m_traceEnabled = true;
    std::vector<ErrorEntry> m_errors;
};

}  // namespace vth
