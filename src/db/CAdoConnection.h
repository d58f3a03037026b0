#pragma once

#include <string>
#include <vector>

#include "db/DbValue.h"
#include "db/Recordset.h"

struct sqlite3;

namespace vth {

// The one wrapper every database action goes through, over one SQLite connection.
//
// It keeps the connection-string interface of the Jet files it stands in for: the
// string names the file after "Data Source=" and may carry a database password, which
// SQLite has no use for and which is never traced. Failures never escape: each
// operation writes its trace line (see DbTrace.h) and returns its failure result.
//
// Not thread-safe by itself; the shared `MainConnection` is used under `DbLock`.
class CAdoConnection {
public:
    CAdoConnection();
    virtual ~CAdoConnection();
    CAdoConnection(const CAdoConnection&) = delete;
    CAdoConnection& operator=(const CAdoConnection&) = delete;

    // "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=<path>", followed by
    // ";Jet OLEDB:Database Password=<password>;" only when the password is not empty.
    static std::string BuildConnectionString(const std::string& path, const std::string& password);
    // The file a connection string names ("Data Source=" value), empty if none.
    static std::string DataSourceOf(const std::string& connectionString);

    // Opens the named file, which must exist and be a writable database. An empty string
    // reopens the last one given. Closes first if open. `options` is accepted and unused.
    bool Open(const std::string& connectionString, long options = -1);
    bool ConnectAccess(const std::string& path, const std::string& password, long options = -1);
    // Rolls back a transaction left open, then closes.
    void Close();
    bool IsOpen() const;
    // Runs one statement with its `?` values bound in order. Returns its rows, an empty
    // recordset for a statement without rows, the null recordset on failure.
    // Transactions are statements too: "BEGIN IMMEDIATE" ... "COMMIT" / "ROLLBACK".
    Recordset Execute(const std::string& sql, const std::vector<DbValue>& params = {},
                      long options = 1);
    // How long a statement waits for a file that another connection has locked. The
    // wait is capped at kMaxBusyWaitSeconds so a lock held elsewhere never stalls a
    // thread (the link's dispatcher among them) for the full time asked; 0 means "as
    // long as allowed", that is the cap.
    bool SetConnectTimeOut(int seconds);
    // One "Description: ...\r\nState: ..., Native: ..., Source: ...\r\n" block per error
    // of the last failed operation.
    std::string GetLastError() const;

    int busyTimeoutMs() const;

    static constexpr int kMaxBusyWaitSeconds = 3;
    static constexpr int kDefaultTimeOutSeconds = 15;

private:
    struct ErrorEntry {
        std::string description;
        std::string state;
        int native;
    };

    void addError(int code, const std::string& description);
    void addSqliteError(sqlite3* db, int code);
    bool openFile(const std::string& path);

    std::string m_connectionString;
    sqlite3* m_db = nullptr;
    int m_timeOutSeconds = kDefaultTimeOutSeconds;
    std::vector<ErrorEntry> m_errors;
};

}  // namespace vth
