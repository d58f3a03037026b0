#include "db/CAdoConnection.h"

#include <sqlite3.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "db/DbHandleKeeper.h"
#include "db/DbTrace.h"
#include "db/PgConnection.h"
#include "db/PgSql.h"

namespace vth {

namespace {

constexpr const char* kOpenTrace = "Warning: 连接数据库发生异常. 错误信息: %s; 文件: %s; 行: %d\n";
constexpr const char* kOpenUnknownTrace = "Warning: 连接数据库时发生未知错误:";
constexpr const char* kCloseTrace = "Warning: 关闭数据库发生异常. 错误信息: %s; 文件: %s; 行: %d\n";
constexpr const char* kIsOpenTrace =
    "Warning: IsOpen 方法发生异常. 错误信息: %s; 文件: %s; 行: %d\n";
constexpr const char* kExecuteTrace =
    "Warning: Execute 方法发生异常. 错误信息: %s; 文件: %s; 行: %d\n";
constexpr const char* kTimeOutTrace =
    "Warning: SetConnectTimeOut 方法发生异常. 错误信息: %s; 文件: %s; 行: %d\n";
constexpr const char* kLastErrorTrace =
    "Warning: GetLastError 方法发生异常. 错误信息: %s; 文件: %s; 行: %d\n";

// A compiler cache may hand the compiler this file as "../src/db/..." instead of its full
// path; traces name it from the tree's root either way.
constexpr const char* treePath(const char* file) {
    const char* from = file;
    for (const char* p = file; *p; ++p)
        if ((p == file || p[-1] == '/') && p[0] == 's' && p[1] == 'r' && p[2] == 'c' && p[3] == '/')
            from = p;
    return from;
}

#define VTH_DB_TRACE(format, message) trace(format, message, treePath(__FILE__), __LINE__)

// SQLSTATE-style class of a SQLite result, for the "State" field of the error text.
const char* stateOf(int code) {
    switch (code & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "08001";  // unable to connect
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "HYT00";  // time-out expired
        case SQLITE_READONLY:
            return "25006";  // read-only
        case SQLITE_CONSTRAINT:
            return "23000";  // integrity constraint
        case SQLITE_ERROR:
            return "42000";  // syntax error or access rule
        case SQLITE_RANGE:
            return "07002";  // wrong number of values
        case SQLITE_MISUSE:
            return "HY010";  // call out of sequence
        default:
            return "HY000";
    }
}

// Runs a statement that returns at most one text value (pragmas); true on success.
bool queryText(sqlite3* db, const char* sql, std::string* out, int* rc) {
    sqlite3_stmt* st = nullptr;
    *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (*rc != SQLITE_OK)
        return false;
    *rc = sqlite3_step(st);
    if (*rc == SQLITE_ROW) {
        if (out) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            *out = t ? reinterpret_cast<const char*>(t) : "";
        }
        while ((*rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
    }
    int frc = sqlite3_finalize(st);
    if (*rc == SQLITE_DONE)
        *rc = frc;
    return *rc == SQLITE_OK;
}

// SQLite reads a name starting with "file:" as a URI with options, and ":memory:" as no
// file at all; prefixed with "./" each is the plain file of that name.
std::string literalFileName(const std::string& path) {
    if (path.rfind("file:", 0) == 0 || path == ":memory:")
        return "./" + path;
    return path;
}

bool onlySeparators(const char* tail) {
    for (; tail && *tail; ++tail)
        if (*tail != ';' && *tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n')
            return false;
    return true;
}

}  // namespace

CAdoConnection::CAdoConnection() = default;

CAdoConnection::~CAdoConnection() {
    Close();
}

std::string CAdoConnection::BuildConnectionString(const std::string& path) {
    return "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path;
}

void CAdoConnection::trace(const char* format, const std::string& message, const char* file,
                           int line) const {
    if (!m_traceEnabled)
        return;
    int n = std::snprintf(nullptr, 0, format, message.c_str(), file, line);
    if (n < 0)
        return;
    std::string text(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format, message.c_str(), file, line);
    dbTrace(text);
}

void CAdoConnection::addError(int code, const std::string& description) {
    m_errors.push_back({description, stateOf(code), code, "SQLite"});
}

namespace {

constexpr const char* kServerSource = "PostgreSQL";

// The server's errors as entries of the wrapper's list; SQLSTATE is their state, and
// they carry no native number.
template <typename Entries>
void appendServerErrors(Entries& into, const std::vector<PgConnection::Error>& errors) {
    for (const PgConnection::Error& e : errors)
        into.push_back({e.description, e.state, 0, kServerSource});
}

}  // namespace

void CAdoConnection::addSqliteError(sqlite3* db, int code) {
    int native = db ? sqlite3_extended_errcode(db) : code;
    if (native == SQLITE_OK)
        native = code;
    addError(native, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

int CAdoConnection::busyTimeoutMs() const {
    int s = m_timeOutSeconds;
    if (s <= 0 || s > kMaxBusyWaitSeconds)
        s = kMaxBusyWaitSeconds;
    return s * 1000;
}

bool CAdoConnection::openFile(const std::string& path, bool expectEmpty) {
    sqlite3* db = nullptr;
    // Never SQLITE_OPEN_CREATE: a missing database is an installation fault to report,
    // not an empty file to make.
    int rc = sqlite3_open_v2(literalFileName(path).c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        addSqliteError(db, rc);
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs());

    auto fail = [&](int code) {
        addSqliteError(db, code);
        sqlite3_close_v2(db);
        return false;
    };
    if (sqlite3_db_readonly(db, "main") == 1) {
        addError(SQLITE_READONLY, "the database file is not writable");
        sqlite3_close_v2(db);
        return false;
    }
    // SQLite opens any file lazily; reading the schema is what tells a database from
    // another file and a free file from a locked one.
    if (!queryText(db, "SELECT count(*) FROM sqlite_master", nullptr, &rc))
        return fail(rc);
    // An empty file reads as an empty database, and the switch to WAL below would write
    // one into it: a truncated or placeholder file would pass for a database.
    std::string pages;
    if (!queryText(db, "PRAGMA page_count", &pages, &rc))
        return fail(rc);
    const bool empty = std::atoll(pages.c_str()) == 0;
    if (empty != expectEmpty) {
        addError(empty ? SQLITE_NOTADB : SQLITE_CANTOPEN,
                 empty ? "the file is empty, not a database" : "the file is not empty");
        sqlite3_close_v2(db);
        return false;
    }
    std::string mode;
    if (!queryText(db, "PRAGMA journal_mode", &mode, &rc))
        return fail(rc);
    if (::strcasecmp(mode.c_str(), "wal") != 0) {
        if (!queryText(db, "PRAGMA journal_mode=WAL", &mode, &rc))
            return fail(rc);
        if (::strcasecmp(mode.c_str(), "wal") != 0) {
            addError(SQLITE_BUSY, "the database file could not be switched to WAL mode");
            sqlite3_close_v2(db);
            return false;
        }
    }
    // In WAL mode only FULL syncs the log at every commit; NORMAL may lose the last
    // commits on a power cut, and a collected record must not be lost once its
    // position was advanced.
    if (!queryText(db, "PRAGMA synchronous=FULL", nullptr, &rc))
        return fail(rc);
    m_db = db;
    DbHandleKeeper::instance().keep(path);
    return true;
}

void CAdoConnection::applyServerTimeOuts() {
    // A statement may run as long as the time-out asked; a lock held elsewhere is
    // waited for no longer than SQLite's busy wait.
    std::vector<PgConnection::Error> errors;
    if (!m_pg->setTimeouts(m_timeOutSeconds * 1000, busyTimeoutMs(), errors))
        appendServerErrors(m_errors, errors);
}

bool CAdoConnection::openServer(const std::string& uri, bool expectEmpty) {
    std::vector<PgConnection::Error> errors;
    std::unique_ptr<PgConnection> pg =
        PgConnection::connect(uri, busyTimeoutMs() / 1000, errors);
    if (!pg) {
        // libpq's text names the server; the password never appears in it.
        appendServerErrors(m_errors, errors);
        return false;
    }
    m_pg = std::move(pg);
    applyServerTimeOuts();
    if (!m_errors.empty()) {
        m_pg.reset();
        return false;
    }
    const auto names = m_pg->tableNames(errors);
    if (!names) {
        appendServerErrors(m_errors, errors);
        m_pg.reset();
        return false;
    }
    if (expectEmpty && !names->empty()) {
        m_errors.push_back({"the database holds tables already", "08001", 0, kServerSource});
        m_pg.reset();
        return false;
    }
    return true;
}

bool CAdoConnection::openPath(const std::string& path, bool expectEmpty) {
    try {
        if (IsOpen())
            Close();
        m_errors.clear();
        m_path = path;
        const bool server = pgsql::IsServerUri(path);
        // A trace names the server by its engine, not by the file provider.
        m_connectionString = server ? "Provider=PostgreSQL; Data Source=" +
                                          pgsql::WithoutPassword(path)
                                    : BuildConnectionString(path);
        if (path.empty())
            addError(SQLITE_MISUSE, "no database file was named");
        if (path.empty() ||
            !(server ? openServer(path, expectEmpty) : openFile(path, expectEmpty))) {
            // The connection string names the file; SQLite's own text does not.
            VTH_DB_TRACE(kOpenTrace, (m_errors.empty() ? std::string()
                                                       : m_errors.front().description) +
                                         " (" + m_connectionString + ")");
            if (m_traceEnabled)
                dbTrace(GetLastError() + "\r\n");
            return false;
        }
        return true;
    } catch (...) {
        if (m_traceEnabled)
            dbTrace(kOpenUnknownTrace);
        return false;
    }
}

bool CAdoConnection::ConnectAccess(const std::string& path, const std::string& password,
                                   long options) {
    (void)password;
    (void)options;
    return openPath(path, false);
}

bool CAdoConnection::ConnectEmptyFile(const std::string& path, const std::string& password) {
    (void)password;
    return openPath(path, true);
}

bool CAdoConnection::Reopen() {
    return openPath(m_path, false);
}

void CAdoConnection::Close() {
    try {
        if (m_pg) {
            std::unique_ptr<PgConnection> pg = std::move(m_pg);
            pg->rollbackOpenTransaction();
            return;
        }
        if (!m_db)
            return;
        sqlite3* db = m_db;
        m_db = nullptr;
        // An action that stopped half-way must not leave its changes behind.
        if (!sqlite3_get_autocommit(db)) {
            if (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
                VTH_DB_TRACE(kCloseTrace, std::string(sqlite3_errmsg(db)));
        }
        int rc = sqlite3_close_v2(db);
        if (rc != SQLITE_OK)
            VTH_DB_TRACE(kCloseTrace, std::string(sqlite3_errstr(rc)));
    } catch (const std::exception& e) {
        VTH_DB_TRACE(kCloseTrace, std::string(e.what()));
    } catch (...) {
    }
}

bool CAdoConnection::IsOpen() const {
    try {
        return m_db != nullptr || m_pg != nullptr;
    } catch (...) {
        VTH_DB_TRACE(kIsOpenTrace, std::string("unknown error"));
        return false;
    }
}

sqlite3_stmt* CAdoConnection::prepareBound(const std::string& sql,
                                          const std::vector<DbValue>& params) {
    if (!m_db) {
        addError(SQLITE_MISUSE, "the connection is not open");
        return nullptr;
    }
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()) + 1, &st, &tail);
    if (rc != SQLITE_OK) {
        addSqliteError(m_db, rc);
        sqlite3_finalize(st);
        return nullptr;
    }
    if (!st) {
        addError(SQLITE_MISUSE, "the command text holds no statement");
        return nullptr;
    }
    if (!onlySeparators(tail)) {
        addError(SQLITE_MISUSE, "the command text holds more than one statement");
        sqlite3_finalize(st);
        return nullptr;
    }
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != static_cast<int>(params.size())) {
        addError(SQLITE_RANGE, "the statement takes " + std::to_string(expected) + " values, " +
                                   std::to_string(params.size()) + " were given");
        sqlite3_finalize(st);
        return nullptr;
    }
    for (int i = 0; i < expected; ++i) {
        const DbValue& v = params[static_cast<std::size_t>(i)];
        if (const auto* n = std::get_if<std::int64_t>(&v))
            rc = sqlite3_bind_int64(st, i + 1, *n);
        else if (const auto* d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(st, i + 1, *d);
        else if (const auto* s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text64(st, i + 1, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
        else
            rc = sqlite3_bind_null(st, i + 1);
        if (rc != SQLITE_OK) {
            addSqliteError(m_db, rc);
            sqlite3_finalize(st);
            return nullptr;
        }
    }
    return st;
}

Recordset CAdoConnection::Execute(const std::string& sql, const std::vector<DbValue>& params,
                                  long options) {
    (void)options;
    sqlite3_stmt* st = nullptr;
    try {
        m_errors.clear();
        if (m_pg) {
            std::vector<PgConnection::Error> errors;
            Recordset rs = m_pg->execute(sql, params, errors);
            if (rs.isNull()) {
                appendServerErrors(m_errors, errors);
                VTH_DB_TRACE(kExecuteTrace,
                             m_errors.empty() ? std::string() : m_errors.front().description);
            }
            return rs;
        }
        auto fail = [&](int code) {
            if (code != SQLITE_OK)
                addSqliteError(m_db, code);
            if (st)
                sqlite3_finalize(st);
            VTH_DB_TRACE(kExecuteTrace,
                         m_errors.empty() ? std::string() : m_errors.front().description);
            return Recordset();
        };
        st = prepareBound(sql, params);
        if (!st)
            return fail(SQLITE_OK);

        const int columnCount = sqlite3_column_count(st);
        std::vector<std::string> columns;
        columns.reserve(static_cast<std::size_t>(columnCount));
        for (int c = 0; c < columnCount; ++c) {
            const char* name = sqlite3_column_name(st, c);
            columns.emplace_back(name ? name : "");
        }
        const long long changesBefore = sqlite3_total_changes64(m_db);
        std::vector<Recordset::Row> rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Recordset::Row row(static_cast<std::size_t>(columnCount));
            for (int c = 0; c < columnCount; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL)
                    continue;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                const int bytes = sqlite3_column_bytes(st, c);
                row[static_cast<std::size_t>(c)] =
                    std::string(text ? text : "", text ? static_cast<std::size_t>(bytes) : 0);
            }
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE)
            return fail(rc);
        sqlite3_finalize(st);
        st = nullptr;
        // The statement's own rows: changes made by triggers do not count, and a statement
        // that changed nothing leaves the count of an earlier one behind.
        const bool changed = sqlite3_total_changes64(m_db) != changesBefore;
        return Recordset(std::move(columns), std::move(rows), changed ? sqlite3_changes64(m_db) : 0);
    } catch (const std::exception& e) {
        if (st)
            sqlite3_finalize(st);
        VTH_DB_TRACE(kExecuteTrace, std::string(e.what()));
        return Recordset();
    } catch (...) {
        if (st)
            sqlite3_finalize(st);
        VTH_DB_TRACE(kExecuteTrace, std::string("unknown error"));
        return Recordset();
    }
}

bool CAdoConnection::ExecuteEach(const std::string& sql, const std::vector<DbValue>& params,
                                 const std::function<bool(const RowView&)>& onRow) {
    sqlite3_stmt* st = nullptr;
    try {
        m_errors.clear();
        if (m_pg) {
            std::vector<PgConnection::Error> errors;
            if (m_pg->executeEach(sql, params, onRow, errors))
                return true;
            appendServerErrors(m_errors, errors);
            VTH_DB_TRACE(kExecuteTrace,
                         m_errors.empty() ? std::string() : m_errors.front().description);
            return false;
        }
        st = prepareBound(sql, params);
        int rc = SQLITE_OK;
        if (st) {
            const RowView row(st);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                if (!onRow(row)) {
                    rc = SQLITE_DONE;
                    break;
                }
            if (rc != SQLITE_DONE)
                addSqliteError(m_db, rc);
            sqlite3_finalize(st);
            st = nullptr;
        }
        if (!m_errors.empty()) {
            VTH_DB_TRACE(kExecuteTrace, m_errors.front().description);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        if (st)
            sqlite3_finalize(st);
        VTH_DB_TRACE(kExecuteTrace, std::string(e.what()));
        return false;
    } catch (...) {
        if (st)
            sqlite3_finalize(st);
        VTH_DB_TRACE(kExecuteTrace, std::string("unknown error"));
        return false;
    }
}

bool CAdoConnection::SetConnectTimeOut(int seconds) {
    try {
        if (seconds < 0) {
            m_errors.clear();
            addError(SQLITE_MISUSE, "a time-out cannot be negative");
            VTH_DB_TRACE(kTimeOutTrace, m_errors.front().description);
            return false;
        }
        m_timeOutSeconds = seconds;
        if (m_db)
            sqlite3_busy_timeout(m_db, busyTimeoutMs());
        if (m_pg) {
            m_errors.clear();
            applyServerTimeOuts();
            if (!m_errors.empty()) {
                VTH_DB_TRACE(kTimeOutTrace, m_errors.front().description);
                return false;
            }
        }
        return true;
    } catch (...) {
        VTH_DB_TRACE(kTimeOutTrace, std::string("unknown error"));
        return false;
    }
}

bool CAdoConnection::LockUntilTransactionEnds(std::int64_t key) {
    if (!m_pg)
        return m_db != nullptr;
    return !Execute("SELECT pg_advisory_xact_lock(?)", {key}).isNull();
}

bool CAdoConnection::LastOpenFoundNoDatabase() const {
    if (m_db || m_pg || m_errors.empty() || m_errors.front().source == kServerSource)
        return false;
    const int code = m_errors.front().native & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

std::optional<std::vector<std::string>> CAdoConnection::TableNames() {
    if (m_pg) {
        m_errors.clear();
        std::vector<PgConnection::Error> errors;
        auto names = m_pg->tableNames(errors);
        if (!names) {
            appendServerErrors(m_errors, errors);
            VTH_DB_TRACE(kExecuteTrace,
                         m_errors.empty() ? std::string() : m_errors.front().description);
        }
        return names;
    }
    Recordset rs = Execute("SELECT name FROM sqlite_master WHERE type = 'table'");
    if (rs.isNull())
        return std::nullopt;
    std::vector<std::string> names;
    for (; !rs.isEOF(); rs.moveNext()) names.push_back(rs.get("name"));
    return names;
}

std::string CAdoConnection::GetLastError() const {
    std::string text;
    try {
        for (const ErrorEntry& e : m_errors) {
            const char* format = "Description: %s\r\nState: %s, Native: %d, Source: %s\r\n";
            int n = std::snprintf(nullptr, 0, format, e.description.c_str(), e.state.c_str(),
                                  e.native, e.source);
            if (n < 0)
                continue;
            std::string block(static_cast<std::size_t>(n), '\0');
            std::snprintf(block.data(), block.size() + 1, format, e.description.c_str(),
                          e.state.c_str(), e.native, e.source);
            text += block;
        }
    } catch (const std::exception& e) {
        VTH_DB_TRACE(kLastErrorTrace, std::string(e.what()));
    }
    return text;
}

}  // namespace vth
