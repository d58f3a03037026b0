#include "db/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <variant>

#include "db/PgSql.h"

namespace vth {

namespace {

// Type OIDs of the values bound and of the columns read back as numbers.
constexpr Oid kInt8Oid = 20;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kUnknownOid = 0;  // the server infers it, as SQLite takes text anywhere

std::string trimmedMessage(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

void addConnectionError(pg_conn* conn, const char* state, std::vector<PgConnection::Error>& errors) {
    errors.push_back({trimmedMessage(PQerrorMessage(conn)), state});
}

// Takes the result's error into `errors`; true when the result is a success.
bool checked(pg_conn* conn, PGresult* res, std::vector<PgConnection::Error>& errors) {
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ||
        status == PGRES_SINGLE_TUPLE || status == PGRES_EMPTY_QUERY)
        return true;
    if (!res) {
        addConnectionError(conn, PQstatus(conn) == CONNECTION_BAD ? "08006" : "HY000", errors);
        return false;
    }
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    std::string text = trimmedMessage(PQresultErrorMessage(res));
    if (text.empty())
        text = trimmedMessage(PQerrorMessage(conn));
    errors.push_back({text, state ? state : (PQstatus(conn) == CONNECTION_BAD ? "08006" : "HY000")});
    return false;
}

// The values as texts with their types, kept alive for the call.
struct BoundValues {
    std::vector<std::string> texts;
    std::vector<const char*> values;
    std::vector<Oid> types;

    explicit BoundValues(const std::vector<DbValue>& params) {
        texts.resize(params.size());
        values.resize(params.size(), nullptr);
        types.resize(params.size(), kUnknownOid);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const DbValue& v = params[i];
            if (const auto* n = std::get_if<std::int64_t>(&v)) {
                texts[i] = std::to_string(*n);
                types[i] = kInt8Oid;
            } else if (const auto* d = std::get_if<double>(&v)) {
                char buf[64];
                if (std::isnan(*d))
                    texts[i] = "NaN";
                else if (std::isinf(*d))
                    texts[i] = *d > 0 ? "Infinity" : "-Infinity";
                else {
                    std::snprintf(buf, sizeof buf, "%.17g", *d);
                    texts[i] = buf;
                }
                types[i] = kFloat8Oid;
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                texts[i] = *s;
            } else {
                continue;  // NULL
            }
            values[i] = texts[i].c_str();
        }
    }
};

std::vector<std::string> columnsOf(const PGresult* res, const std::string& sql) {
    std::vector<std::string> columns;
    const int n = PQnfields(res);
    columns.reserve(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) columns.push_back(pgsql::ColumnSpelling(PQfname(res, c), sql));
    return columns;
}

Recordset::Row rowOf(const PGresult* res, int r) {
    const int n = PQnfields(res);
    Recordset::Row row(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        if (PQgetisnull(res, r, c))
            continue;
        const char* text = PQgetvalue(res, r, c);
        const Oid type = PQftype(res, c);
        row[static_cast<std::size_t>(c)] = type == kFloat8Oid || type == kFloat4Oid
                                               ? pgsql::NumberTextLikeSqlite(text)
                                               : std::string(text);
    }
    return row;
}

struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Sessions kept between database actions. Each new session is a new server process,
// which costs the server several times what storing one collected record does.
struct IdleSession {
    std::string key;
    pg_conn* conn;
    std::chrono::steady_clock::time_point since;
};
std::atomic<std::chrono::milliseconds::rep> g_maxIdleMs{
    PgConnection::kDefaultMaxIdleAge.count()};
// Cleared when the kept sessions are ended at exit: a connection closed later (a static
// one) ends its own session.
std::atomic<bool> g_keeping{true};
struct IdleSessions {
    std::mutex lock;
    std::vector<IdleSession> sessions;  // oldest first
    pid_t owner = ::getpid();           // a forked child neither uses nor ends them
    ~IdleSessions() {
        std::lock_guard guard(lock);
        g_keeping = false;
        if (::getpid() == owner)
            for (IdleSession& s : sessions) PQfinish(s.conn);
        sessions.clear();
    }
};

IdleSessions& idleSessions() {
    static IdleSessions idle;
    return idle;
}

// The URI and every variable libpq reads to make a session from it.
std::string sessionKey(const std::string& uri) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PG", 2) == 0 || std::strncmp(*e, "HOME=", 5) == 0)
            vars.emplace_back(*e);
    std::sort(vars.begin(), vars.end());
    std::string key = uri;
    for (const std::string& v : vars) key += '\n' + v;
    return key;
}

// Open, outside a transaction, and silent: an idle session hears from the server only
// when it is being ended (shutdown, restart, an administrator, an idle time-out).
bool reusable(pg_conn* conn) {
    if (PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    pollfd p{PQsocket(conn), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

pg_conn* takeIdle(const std::string& key) {
    if (!g_keeping)
        return nullptr;
    IdleSessions& idle = idleSessions();
    for (;;) {
        pg_conn* conn = nullptr;
        bool stale = false;
        {
            std::lock_guard guard(idle.lock);
            if (::getpid() != idle.owner)
                return nullptr;
            const auto oldest = std::chrono::steady_clock::now() -
                                std::chrono::milliseconds(g_maxIdleMs.load());
            for (auto it = idle.sessions.rbegin(); it != idle.sessions.rend(); ++it)
                if (it->key == key) {
                    conn = it->conn;
                    stale = it->since < oldest;
                    idle.sessions.erase(std::next(it).base());
                    break;
                }
        }
        if (!conn || (!stale && reusable(conn)))
            return conn;
        PQfinish(conn);
    }
}

// False when the session is not worth keeping; the caller ends it.
bool keepIdle(const std::string& key, pg_conn* conn) {
    if (!g_keeping || !reusable(conn))
        return false;
    IdleSessions& idle = idleSessions();
    pg_conn* oldest = nullptr;
    {
        std::lock_guard guard(idle.lock);
        if (!g_keeping || ::getpid() != idle.owner)
            return false;
        idle.sessions.push_back({key, conn, std::chrono::steady_clock::now()});
        if (idle.sessions.size() > PgConnection::kMaxIdleSessions) {
            oldest = idle.sessions.front().conn;
            idle.sessions.erase(idle.sessions.begin());
        }
    }
    if (oldest)
        PQfinish(oldest);
    return true;
}

}  // namespace

std::unique_ptr<PgConnection> PgConnection::connect(const std::string& uri, int connectSeconds,
                                                    std::vector<Error>& errors) {
    std::string key = sessionKey(uri);
    if (pg_conn* kept = takeIdle(key))
        return std::unique_ptr<PgConnection>(new PgConnection(kept, std::move(key)));
    const std::string timeout = std::to_string(connectSeconds < 2 ? 2 : connectSeconds);
    const char* keys[] = {"dbname", "connect_timeout", "client_encoding", "application_name",
                          nullptr};
    const char* values[] = {uri.c_str(), timeout.c_str(), "UTF8", "vorn-th-recorder", nullptr};
    pg_conn* conn = PQconnectdbParams(keys, values, 1);
    if (!conn) {
        errors.push_back({"out of memory", "HY001"});
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        addConnectionError(conn, "08001", errors);
        PQfinish(conn);
        return nullptr;
    }
    return std::unique_ptr<PgConnection>(new PgConnection(conn, std::move(key)));
}

PgConnection::~PgConnection() {
    if (!m_keepable || !keepIdle(m_key, m_conn))
        PQfinish(m_conn);
}

void PgConnection::setMaxIdleAge(std::chrono::milliseconds age) {
    g_maxIdleMs = age.count();
}

void PgConnection::closeIdleSessions() {
    if (!g_keeping)
        return;
    IdleSessions& idle = idleSessions();
    std::vector<IdleSession> ended;
    {
        std::lock_guard guard(idle.lock);
        if (::getpid() != idle.owner)
            return;
        ended.swap(idle.sessions);
    }
    for (IdleSession& s : ended) PQfinish(s.conn);
}

bool PgConnection::setTimeouts(int statementMs, int lockMs, std::vector<Error>& errors) {
    const std::string sql = "SET statement_timeout = " + std::to_string(statementMs) +
                            "; SET lock_timeout = " + std::to_string(lockMs);
    Result res(PQexec(m_conn, sql.c_str()));
    return checked(m_conn, res.get(), errors);
}

void PgConnection::rollbackOpenTransaction() {
    if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        Result(PQexec(m_conn, "ROLLBACK"));
}

namespace {

// The statement as the server takes it, or false with the error noted.
bool prepared(const std::string& sql, std::size_t given, std::string& text,
              std::vector<PgConnection::Error>& errors) {
    const pgsql::Translated t = pgsql::TranslatePlaceholders(sql);
    if (t.count != given) {
        errors.push_back({"the statement takes " + std::to_string(t.count) + " values, " +
                              std::to_string(given) + " were given",
                          "07002"});
        return false;
    }
    text = pgsql::RewriteOf(sql) == pgsql::Rewrite::Begin ? "BEGIN" : t.text;
    return true;
}

}  // namespace

Recordset PgConnection::execute(const std::string& sql, const std::vector<DbValue>& params,
                                std::vector<Error>& errors) {
    // The engine's own settings have no meaning here; the statement is done.
    if (pgsql::RewriteOf(sql) == pgsql::Rewrite::Skip)
        return Recordset({}, {}, 0);
    std::string text;
    if (!prepared(sql, params.size(), text, errors))
        return Recordset();
    const BoundValues bound(params);
    Result res(PQexecParams(m_conn, text.c_str(), static_cast<int>(params.size()),
                            bound.types.data(), bound.values.data(), nullptr, nullptr, 0));
    if (!checked(m_conn, res.get(), errors))
        return Recordset();
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        return Recordset({}, {}, std::atoll(PQcmdTuples(res.get())));
    const int n = PQntuples(res.get());
    std::vector<Recordset::Row> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) rows.push_back(rowOf(res.get(), r));
    return Recordset(columnsOf(res.get(), sql), std::move(rows), 0);
}

bool PgConnection::executeEach(const std::string& sql, const std::vector<DbValue>& params,
                               const std::function<bool(const RowView&)>& onRow,
                               std::vector<Error>& errors) {
    std::string text;
    if (!prepared(sql, params.size(), text, errors))
        return false;
    const bool outsideTransaction = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    const BoundValues bound(params);
    if (!PQsendQueryParams(m_conn, text.c_str(), static_cast<int>(params.size()),
                           bound.types.data(), bound.values.data(), nullptr, nullptr, 0)) {
        addConnectionError(m_conn, "08006", errors);
        return false;
    }
    // Rows one at a time: a query of a million rows must not be held whole.
    PQsetSingleRowMode(m_conn);
    bool ok = true;
    bool stopped = false;
    std::vector<std::string> columns;
    while (PGresult* raw = PQgetResult(m_conn)) {
        Result res(raw);
        if (stopped)
            continue;  // drained; an error from the cancel below is no failure
        if (!checked(m_conn, res.get(), errors)) {
            ok = false;
            stopped = true;
            continue;
        }
        if (PQresultStatus(res.get()) != PGRES_SINGLE_TUPLE)
            continue;
        if (columns.empty())
            columns = columnsOf(res.get(), sql);
        const Recordset::Row row = rowOf(res.get(), 0);
        if (!onRow(RowView(columns, row))) {
            stopped = true;
            // Cancelling inside a transaction would abort it; there the rest is read.
            if (outsideTransaction) {
                m_keepable = false;  // a late cancel must not meet the next user's statement
                if (PGcancel* cancel = PQgetCancel(m_conn)) {
                    char buf[256];
                    PQcancel(cancel, buf, sizeof buf);
                    PQfreeCancel(cancel);
                }
            }
        }
    }
    return ok;
}

std::optional<std::vector<std::string>> PgConnection::tableNames(std::vector<Error>& errors) {
    // Read from the catalog: the information_schema view costs a new session about 2 ms,
    // more than the record it may be opened to store. A table counts whatever its privileges.
    const Recordset rs = execute(
        "SELECT c.relname AS name FROM pg_catalog.pg_class c "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')",
        {}, errors);
    if (rs.isNull())
        return std::nullopt;
    std::vector<std::string> names;
    for (Recordset r = rs; !r.isEOF(); r.moveNext()) names.push_back(r.get("name"));
    return names;
}

}  // namespace vth
