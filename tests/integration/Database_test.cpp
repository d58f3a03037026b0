// The storage layer on real database files in a temporary working directory.
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/CAdoConnection.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbTrace.h"
#include "db/MainConnection.h"
#include "db/PrepareDatabaseFiles.h"
#include "settings/Md5.h"
#include "support/DbLockProbe.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

using namespace vth;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Connections succeed with it here, and also with an empty password below; its distinct text lets
// traces and errors be searched for it.
constexpr const char* kPassword = "Secret-Pw-42";
// Account-to-password map for CreateDatabaseFile; the backup test searches for the MD5 digest of
// each value.
const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "pw-normal"}, {"管理员", "pw-admin"}, {"高级管理员", "pw-senior"}};

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Runs `body` in a forked child and returns its exit code (or 100 + signal).
int runInChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    // The child leaves through _exit, so atexit handlers and stdio buffers of the test process do
    // not run a second time.
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS keeps only the low 8 bits of the body's result; a death by signal gives 100 plus
    // its number, so SIGKILL gives 109.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

struct ToolResult {
    int code = -1;
    std::string out;
};

// Runs the init tool with stdout captured through a pipe and stderr sent to /dev/null; a failed
// exec ends the child with 127, and a failed pipe returns code -1 with no output.
ToolResult runDbInit(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(VTH_DBINIT_EXE));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VTH_DBINIT_EXE, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    ToolResult r;
    char buf[512];
    ssize_t n;
    // The parent closed its write end, so read sees end of file once the child exits; reading
    // everything before waitpid keeps a child with much output from blocking on a full pipe.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Anything but a normal exit, such as a signal, gives -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Every value of one column, in row order.
std::vector<std::string> column(Recordset rs, const char* name) {
    std::vector<std::string> values;
    // Walks rs to its end, so a recordset passed in is read from its current row onward.
    for (; !rs.isEOF(); rs.moveNext()) values.push_back(rs.get(name));
    return values;
}

// Returns an empty string for a missing file, so the backup's WAL can be read whether or not it
// exists; the copy is read from a scratch folder.
std::string fileBytes(const fs::path& p) {
    test::TempDir scratch;
    std::error_code ec;
    if (!fs::exists(p, ec))
        return {};
    fs::copy_file(p, scratch / "copy", ec);
    return scratch.read("copy");
}

class DatabaseTest : public ::testing::Test {
protected:
    // Points the backup root into this test's directory and clears VORN_DB_PASSWORD so DbPassword
    // gives its built-in value.
    void SetUp() override {
        ::setenv("VORN_BACKUP_ROOT", (dir / "root").c_str(), 1);
        ::unsetenv("VORN_DB_PASSWORD");
    }

    // MainConnection is shared by every test, so its connection and connect time-out are reset
    // here; idle handles are closed so no file stays open into the next directory.
    void TearDown() override {
        MainConnection().Close();
        MainConnection().SetConnectTimeOut(CAdoConnection::kDefaultTimeOutSeconds);
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    std::vector<std::string> traces() { return m_traces.lines(); }
    void clearTraces() { m_traces.clear(); }

    // ASSERT in this void helper only returns from it, so a creation failure is reported while the
    // caller goes on.
    void makeDb(const std::string& path = "THDataBase.mdb") {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(path, kPasswords, error)) << error;
    }

    test::TempDir dir{true};

private:
    test::TraceCapture m_traces;
};

}  // namespace

// The path is appended verbatim after "; Data Source=", with no password part and no quoting, even
// for a path with non-ASCII characters.
TEST(ConnectionString, JetFormWithoutPassword) {
    EXPECT_EQ(CAdoConnection::BuildConnectionString("./THDataBase.mdb"),
              "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=./THDataBase.mdb");
    EXPECT_EQ(CAdoConnection::BuildConnectionString("/h/Termora/数据备份.mdb"),
              "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=/h/Termora/数据备份.mdb");
}

// The backup path is the root plus Termora and the file name, the root taken from VORN_BACKUP_ROOT
// or else HOME; a trailing slash on the root is not doubled.
TEST(DatabasePaths, EnvironmentAndDefaults) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::unsetenv("VORN_BACKUP_ROOT");
    ::setenv("HOME", "/home/op", 1);
    EXPECT_EQ(BackupDbPath(), "/home/op/Termora/数据备份.mdb");
    ::setenv("VORN_BACKUP_ROOT", "/srv/backup/", 1);
    EXPECT_EQ(BackupDbPath(), "/srv/backup/Termora/数据备份.mdb");
    ::unsetenv("VORN_BACKUP_ROOT");
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");

    EXPECT_EQ(MainDbPath(), "./THDataBase.mdb");
    ::unsetenv("VORN_DB_PASSWORD");
    // Without VORN_DB_PASSWORD a built-in default is used; the variable overrides it.
    EXPECT_EQ(DbPassword(), "mossvale");
    ::setenv("VORN_DB_PASSWORD", "other", 1);
    EXPECT_EQ(DbPassword(), "other");
    ::unsetenv("VORN_DB_PASSWORD");
}

TEST_F(DatabaseTest, ReopenUsesTheLastFile) {
    makeDb();
    makeDb("other.mdb");
    CAdoConnection c;
    // Reopen needs a file named by an earlier connect, so a new connection refuses it.
    EXPECT_FALSE(c.Reopen());  // nothing named yet
    ASSERT_TRUE(c.ConnectAccess("./other.mdb", kPassword));
    EXPECT_EQ(c.ConnectionString(), "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=./other.mdb");
    ASSERT_FALSE(c.Execute(sql::kUpdatePointName, {"only in other", std::int64_t{1}}).isNull());
    c.Close();
    EXPECT_FALSE(c.IsOpen());

    // Reopen goes back to other.mdb, which the row updated only there proves.
    ASSERT_TRUE(c.Reopen());
    EXPECT_TRUE(c.IsOpen());
    Recordset rs = c.Execute(sql::kSelectAllPoints);
    ASSERT_FALSE(rs.isNull());
    EXPECT_EQ(rs.get("ID_Name"), "only in other");

    // Open on an open connection closes it first and goes to the new file.
    ASSERT_TRUE(c.ConnectAccess("./THDataBase.mdb", ""));
    // This is the name makeDb gives point 1, so the read comes from THDataBase.mdb and not from
    // other.mdb.
    EXPECT_EQ(c.Execute(sql::kSelectAllPoints).get("ID_Name"), "监测点1");
}

TEST_F(DatabaseTest, OpenedForDurableWalCommits) {
    makeDb();
    DbSession s;
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.db().Execute("PRAGMA journal_mode").get("journal_mode"), "wal");
    EXPECT_EQ(s.db().Execute("PRAGMA synchronous").get("synchronous"), "2");  // FULL
}

TEST_F(DatabaseTest, StatementOnMissingTableGivesNullAndOneTraceLine) {
    makeDb();
    CAdoConnection c;
    ASSERT_TRUE(c.ConnectAccess("./THDataBase.mdb", kPassword));
    clearTraces();
    // A failing statement gives a null recordset that also converts to false, and writes exactly
    // one trace line with the message, source file and line, ending in a newline.
    Recordset rs = c.Execute("select * from NoSuchTable");
    EXPECT_TRUE(rs.isNull());
    EXPECT_FALSE(static_cast<bool>(rs));
    auto lines = traces();
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix =
        "Warning: Execute 方法发生异常. 错误信息: no such table: NoSuchTable; 文件: ";
    EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("CAdoConnection.cpp; 行: "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].back(), '\n');
    // GetLastError joins description, state, native code and source, each line ended by CR LF.
    EXPECT_EQ(
        c.GetLastError(),
        "Description: no such table: NoSuchTable\r\nState: 42000, Native: 1, Source: SQLite\r\n");
    // The connection stays usable.
    EXPECT_FALSE(c.Execute(sql::kSelectAllPoints).isNull());
}

TEST_F(DatabaseTest, MalformedCallsFailWithoutTouchingTheFile) {
    makeDb();
    CAdoConnection c;
    EXPECT_TRUE(c.Execute(sql::kSelectAllPoints).isNull());  // not open
    ASSERT_TRUE(c.ConnectAccess("./THDataBase.mdb", kPassword));
    struct Case {
        const char* sql;
        std::vector<DbValue> params;
    };
    // kUpdateWarnSwitch takes two values, as its use with two further down shows, so one and three
    // are both wrong counts.
    const std::vector<Case> cases = {
        {sql::kUpdateWarnSwitch, {std::int64_t{0}}},                                    // too few
        {sql::kUpdateWarnSwitch, {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}}},  // too many
        {"UPDATE Monitor_ID SET WarnSwitch = 0; DELETE FROM Monitor_ID", {}},  // two statements
        {"", {}},
        {"selec * from Monitor_ID", {}},
    };
    for (const Case& k : cases) {
        clearTraces();
        // Each malformed call gives null and exactly one trace line.
        EXPECT_TRUE(c.Execute(k.sql, k.params).isNull()) << k.sql;
        EXPECT_EQ(traces().size(), 1u) << k.sql;
    }
    // All 255 rows still there, each with WarnSwitch 1, show that neither half of the
    // two-statement case ran.
    Recordset rs = c.Execute("SELECT count(*) AS n, sum(WarnSwitch) AS s FROM Monitor_ID");
    EXPECT_EQ(rs.getInt("n"), 255);
    EXPECT_EQ(rs.getInt("s"), 255);
}

// A missing, empty or foreign file is never made into a database by opening it.
TEST_F(DatabaseTest, FilesThatAreNoUsableDatabaseFailFastAndStayAsTheyAre) {
    const std::string garbage(4096, 'x');
    dir.write("garbage.mdb", garbage);
    dir.write("empty.mdb", "");
    dir.write("empty-dir/keep", "");
    struct Case {
        const char* what;
        std::string path;
        bool noDatabase;  // LastOpenFoundNoDatabase
    };
    // noDatabase is true only where a file exists whose contents are no database; a missing name,
    // a folder or an empty path report false.
    const std::vector<Case> cases = {
        {"missing file", "./missing.mdb", false},
        {"not a database", "./garbage.mdb", true},
        {"empty file", "./empty.mdb", true},
        {"a folder", "./empty-dir", false},
        {"no path", "", false},
        // Names the engine would read as an in-memory database or a URI with options.
        {"memory name", ":memory:", false},
        {"URI name", "file:missing.mdb?mode=memory", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clearTraces();
        CAdoConnection c;
        auto t0 = Clock::now();
        EXPECT_FALSE(c.ConnectAccess(k.path, kPassword));
        EXPECT_LT(secondsSince(t0), 1.0);
        EXPECT_FALSE(c.IsOpen());
        EXPECT_EQ(c.LastOpenFoundNoDatabase(), k.noDatabase) << c.GetLastError();
        EXPECT_TRUE(c.Execute(sql::kSelectAllPoints).isNull());
        auto lines = traces();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("Warning: 连接数据库发生异常. 错误信息: ", 0), 0u) << lines[0];
        // The file is named by the connection string; the password is nowhere.
        EXPECT_NE(lines[0].find("Data Source=" + k.path + ")"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("; 文件: "), std::string::npos);
        EXPECT_NE(lines[0].find("; 行: "), std::string::npos);
        EXPECT_EQ(lines[1].rfind("Description: ", 0), 0u) << lines[1];
        for (const std::string& l : lines) EXPECT_EQ(l.find(kPassword), std::string::npos) << l;
        EXPECT_EQ(c.GetLastError().find(kPassword), std::string::npos);
    }
    // After all cases the files are as they were: nothing made at the missing name, garbage and
    // empty unchanged, and no WAL or file named ":memory:" beside them.
    EXPECT_FALSE(fs::exists(dir / "missing.mdb"));
    EXPECT_EQ(dir.read("garbage.mdb"), garbage);
    EXPECT_EQ(fs::file_size(dir / "empty.mdb"), 0u);
    for (const char* leftover : {"empty.mdb-wal", "garbage.mdb-wal", ":memory:"})
        EXPECT_FALSE(fs::exists(dir / leftover)) << leftover;
}

// Paths come from $HOME and $VORN_BACKUP_ROOT: whatever they hold, the file opened is
// the one named, and no other file is created or written.
TEST_F(DatabaseTest, ConnectAccessOpensExactlyThePathGiven) {
    makeDb("victim.mdb");
    CloseIdleDbHandles();
    const std::string victimBytes = dir.read("victim.mdb");
    // Each name holds a separator, a "Data Source=" or a "file:" prefix; each is made as a file of
    // exactly that name.
    const std::vector<std::string> names = {
        "a;b.mdb",
        "victim.mdb;Mode=Share",
        "x; Data Source=victim.mdb",
        "Data Source=victim.mdb",
        "file:victim.mdb",
        "file:named.mdb?mode=memory",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        makeDb(name);
        CAdoConnection c;
        ASSERT_TRUE(c.ConnectAccess(name, kPassword));
        // Writing the name itself into point 1 lets the read below tell which file took the write.
        ASSERT_FALSE(c.Execute(sql::kUpdatePointName, {name, std::int64_t{1}}).isNull());
        c.Close();
        // Closing idle handles first leaves the raw open below as the only connection to the file.
        CloseIdleDbHandles();
        // Read back with the engine told plainly which file to open. Read-write, so its
        // close folds and removes the WAL like every other last close.
        sqlite3* raw = nullptr;
        // The "./" prefix keeps a name starting with "file:" a plain path for the engine.
        ASSERT_EQ(sqlite3_open_v2(("./" + name).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT ID_Name FROM Monitor_ID WHERE ID=1", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), name);
        sqlite3_finalize(st);
        sqlite3_close(raw);
    }
    // victim.mdb keeps its bytes, and the folder holds exactly the named files plus victim.mdb: no
    // WAL, shared-memory or other file is left.
    EXPECT_EQ(dir.read("victim.mdb"), victimBytes);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = names;
    expected.push_back("victim.mdb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

TEST_F(DatabaseTest, EmptyFileOpensOnlyToBuildADatabaseIn) {
    makeDb();
    dir.write("new.mdb", "");
    CAdoConnection c;
    // ConnectEmptyFile takes only an existing zero-length file: one that holds a database and one
    // that is missing are refused, and the missing one is not created.
    EXPECT_FALSE(c.ConnectEmptyFile("./THDataBase.mdb", kPassword));  // holds one already
    EXPECT_FALSE(c.ConnectEmptyFile("./missing.mdb", kPassword));
    EXPECT_FALSE(fs::exists("missing.mdb"));
    ASSERT_TRUE(c.ConnectEmptyFile("./new.mdb", kPassword));
    // The schema is built in the empty file, after which an ordinary ConnectAccess accepts it.
    ASSERT_TRUE(CreateSchema(c));
    c.Close();
    EXPECT_TRUE(c.ConnectAccess("./new.mdb", kPassword));
}

// A connection made quiet traces nothing, yet still fails and says why.
TEST_F(DatabaseTest, QuietConnectionTracesNothing) {
    makeDb();
    // Both settings run the same failing sequence, and the error text is there either way; only
    // the trace count differs, four lines in all when tracing and none when quiet.
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        clearTraces();
        CAdoConnection c;
        c.SetTraceEnabled(!quiet);
        EXPECT_FALSE(c.ConnectAccess("./missing.mdb", kPassword));
        EXPECT_NE(c.GetLastError(), "");
        EXPECT_TRUE(c.Execute(sql::kSelectAllPoints).isNull());  // not open
        ASSERT_TRUE(c.ConnectAccess("./THDataBase.mdb", kPassword));
        EXPECT_TRUE(c.Execute("select * from NoSuchTable").isNull());
        EXPECT_NE(c.GetLastError().find("NoSuchTable"), std::string::npos);
        EXPECT_EQ(traces().size(), quiet ? 0u : 4u);
    }
}

TEST_F(DatabaseTest, ReadOnlyFileFailsToOpen) {
    makeDb();
    CloseIdleDbHandles();  // everything into the file itself
    ::chmod(dir.path().c_str(), 0755);
    ::chmod("THDataBase.mdb", 0444);
    // Root writes any file, so the check runs as an ordinary user where needed.
    int code = runInChild([] {
        // The folder was made enterable at 0755 for the ordinary user the child becomes when run
        // as root, while the file is read-only.
        if (::geteuid() == 0) {
            const struct passwd* nobody = ::getpwnam("nobody");
            uid_t uid = nobody ? nobody->pw_uid : 65534;
            gid_t gid = nobody ? nobody->pw_gid : 65534;
            // The group is dropped before the user, since after setuid the process may no longer
            // change its group; 65534 is used when there is no nobody entry.
            if (::setgid(gid) != 0 || ::setuid(uid) != 0)
                return 10;
        }
        // A file still writable would make the check meaningless, so the child reports it apart
        // with 11.
        if (::access("THDataBase.mdb", W_OK) == 0)
            return 11;
        CAdoConnection c;
        if (c.ConnectAccess("./THDataBase.mdb", kPassword) || c.IsOpen())
            return 1;
        // 0 only when the open failed and the error says the file is not writable; 1 and 2 tell
        // the other outcomes apart.
        return c.GetLastError().find("not writable") == std::string::npos ? 2 : 0;
    });
    EXPECT_EQ(code, 0);
    ::chmod("THDataBase.mdb", 0600);
}

TEST_F(DatabaseTest, WriteToLockedFileFailsAfterTheCappedWait) {
    makeDb();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("THDataBase.mdb", &other), SQLITE_OK);
    // The other connection holds an open exclusive transaction with an uncommitted change to
    // WarnSwitch.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE Monitor_ID SET WarnSwitch=0", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);

    CAdoConnection c;
    // The time-out asked for is 100 s, but the busy wait is capped at kMaxBusyWaitSeconds.
    ASSERT_TRUE(c.SetConnectTimeOut(100));
    EXPECT_EQ(c.busyTimeoutMs(), CAdoConnection::kMaxBusyWaitSeconds * 1000);
    ASSERT_TRUE(c.ConnectAccess("./THDataBase.mdb", kPassword));  // WAL readers go on
    // The read still sees WarnSwitch 1, the committed value, not the pending 0.
    EXPECT_EQ(c.Execute(sql::kSelectAllPoints).getInt("WarnSwitch"), 1);
    auto t0 = Clock::now();
    EXPECT_TRUE(c.Execute(sql::kUpdateWarnSwitch, {std::int64_t{0}, std::int64_t{2}}).isNull());
    const double waited = secondsSince(t0);
    // The write fails after about the capped wait: no sooner than half a second before it and less
    // than two seconds after; native code 5 is SQLite's busy code.
    EXPECT_GE(waited, CAdoConnection::kMaxBusyWaitSeconds - 0.5);
    EXPECT_LT(waited, CAdoConnection::kMaxBusyWaitSeconds + 2.0);
    EXPECT_NE(c.GetLastError().find("State: HYT00, Native: 5,"), std::string::npos)
        << c.GetLastError();

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock gone, the same write goes through on the same connection.
    EXPECT_FALSE(c.Execute(sql::kUpdateWarnSwitch, {std::int64_t{0}, std::int64_t{2}}).isNull());
}

TEST_F(DatabaseTest, FileLockedByAnotherProcessFailsToOpenWithinTheTimeOut) {
    // A file not yet in WAL mode: there an exclusive lock shuts readers out too.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open("locked.mdb", &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; CREATE TABLE t (x)", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    // ready carries one byte from the child once its lock attempt is done; release is only read,
    // so the child keeps its lock until the parent closes its write end.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(release[1]);
        ::close(ready[0]);
        sqlite3* db = nullptr;
        sqlite3_open("locked.mdb", &db);
        int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)", nullptr, nullptr,
                              nullptr);
        // 1 only if the exclusive transaction began, so the parent knows the lock is held before
        // timing the open.
        char b = rc == SQLITE_OK ? 1 : 0;
        (void)!::write(ready[1], &b, 1);
        (void)!::read(release[0], &b, 1);  // returns when the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);

    CAdoConnection c;
    // With a one-second time-out, the open must give up within 2.5 s.
    ASSERT_TRUE(c.SetConnectTimeOut(1));
    auto t0 = Clock::now();
    EXPECT_FALSE(c.ConnectAccess("./locked.mdb", kPassword));
    EXPECT_LT(secondsSince(t0), 2.5);
    EXPECT_FALSE(c.IsOpen());

    ::close(release[1]);
    ::close(ready[0]);
    ::waitpid(pid, nullptr, 0);
    // Once free, the file opens and is switched to WAL.
    ASSERT_TRUE(c.ConnectAccess("./locked.mdb", kPassword));
    // The journal mode reads wal now, where it was DELETE when the file was made.
    EXPECT_EQ(c.Execute("PRAGMA journal_mode").get("journal_mode"), "wal");
}

TEST_F(DatabaseTest, TextsWithQuotesAreStoredExactly) {
    makeDb();
    // The quotes and SQL fragment are bound as a parameter, so they are stored as text.
    const std::string name = "O'Brien \"东\" 监测点'); DROP TABLE TH_Data; --";
    {
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db().Execute(sql::kUpdatePointName, {name, std::int64_t{7}}).isNull());
    }
    DbSession s;
    Recordset rs = s.db().Execute(sql::kSelectAllPoints);
    // Six steps from the first row reach point 7, which the ID check confirms.
    for (int i = 1; i < 7; ++i) rs.moveNext();
    EXPECT_EQ(rs.getInt("ID"), 7);
    EXPECT_EQ(rs.get("ID_Name"), name);
    // TH_Data is still there, so the fragment in the name did nothing.
    EXPECT_FALSE(s.db().Execute("SELECT count(*) FROM TH_Data").isNull());
}

TEST_F(DatabaseTest, RowsReadByColumnNameAsText) {
    makeDb();
    DbSession s;
    ASSERT_TRUE(s.ok());
    auto& db = s.db();
    // kUpdateTempLimits takes the upper limit, the lower limit and then the point ID, as the reads
    // below show for point 3.
    ASSERT_FALSE(db.Execute(sql::kUpdateTempLimits,
                            {OneDecimal(35.0f), OneDecimal(-10.25f), std::int64_t{3}})
                     .isNull());
    Recordset rs = db.Execute(sql::kSelectAllPoints);
    // One row per point, 255 in all; two steps reach point 3.
    ASSERT_EQ(rs.rowCount(), 255u);
    rs.moveNext();
    rs.moveNext();
    EXPECT_EQ(rs.get("id"), "3");  // field names match in any case
    EXPECT_EQ(rs.get("TempWarnUp"), "35.0");
    EXPECT_EQ(rs.get("TempWarnLow"), "-10.2");  // as "%.1f" rounds the float -10.25
    EXPECT_DOUBLE_EQ(rs.getFloat("TempWarnLow"), -10.2);
    EXPECT_EQ(rs.getInt("PlaneGraphX"), -1);
    EXPECT_EQ(rs.get("NoSuchColumn"), "");
    EXPECT_EQ(rs.getInt("NoSuchColumn"), 0);

    Recordset update = db.Execute(sql::kUpdateNowSyncDataID, {std::int64_t{57}, std::int64_t{3}});
    ASSERT_FALSE(update.isNull());
    EXPECT_TRUE(update.isEOF());
    // An UPDATE gives a non-null, empty recordset whose recordsAffected counts the changed rows.
    EXPECT_EQ(update.recordsAffected(), 1);
    EXPECT_EQ(db.Execute(sql::kSelectNowSyncDataID, {std::int64_t{3}}).getInt("NowSyncDataID"), 57);
    // A point without a row gives an empty, not a null, recordset.
    Recordset none = db.Execute(sql::kSelectNowSyncDataID, {std::int64_t{256}});
    ASSERT_FALSE(none.isNull());
    EXPECT_TRUE(none.isEOF());
    // Reading a column of an empty recordset gives 0, as for an unknown column.
    EXPECT_EQ(none.getInt("NowSyncDataID"), 0);
}

TEST_F(DatabaseTest, SamplesStoredAsNumbersAndSelectedByTimeText) {
    makeDb();
    DbSession s;
    auto& db = s.db();
    // Collected values, bound as numbers, and an imported row, bound as cell texts.
    for (int minute : {29, 30, 31})
        ASSERT_FALSE(db.Execute(sql::kInsertTHData,
                                {std::int64_t{2}, "2016-05-01 08:" + std::to_string(minute) + ":00",
                                 OneDecimal(25.26f), OneDecimal(60.04f)})
                         .isNull());
    // The imported row binds every value as text, the ID and the numbers included.
    ASSERT_FALSE(
        db.Execute(sql::kInsertTHData, {std::string("2"), std::string("2016-05-01 08:32:00"),
                                        std::string("-3.5"), std::string("41")})
            .isNull());
    // One distinct row over all four shows that the text-bound values were stored as integer and
    // real like the others, by the columns' declared types.
    Recordset kinds = db.Execute(
        "SELECT DISTINCT typeof(ID) AS i, typeof(SaveTime) AS t, typeof(Temperature) AS te, "
        "typeof(RH) AS r FROM TH_Data");
    ASSERT_EQ(kinds.rowCount(), 1u);
    EXPECT_EQ(kinds.get("i"), "integer");
    EXPECT_EQ(kinds.get("t"), "text");
    EXPECT_EQ(kinds.get("te"), "real");
    EXPECT_EQ(kinds.get("r"), "real");

    // Both bounds inclusive, ordered by time.
    Recordset rs = db.Execute(sql::kSelectTHDataOfPointInRange,
                              {std::int64_t{2}, "2016-05-01 08:30:00", "2016-05-01 08:32:00"});
    // Text times in this fixed form sort like the times they name, so 08:29 falls outside while
    // both ends are included.
    EXPECT_EQ(column(rs, "SaveTime"),
              (std::vector<std::string>{"2016-05-01 08:30:00", "2016-05-01 08:31:00",
                                        "2016-05-01 08:32:00"}));
    // Values read back with one decimal: 25.26 and 60.04 as "25.3" and "60.0", the imported 41 as
    // "41.0".
    EXPECT_EQ(column(rs, "Temperature"), (std::vector<std::string>{"25.3", "25.3", "-3.5"}));
    EXPECT_EQ(column(rs, "RH"), (std::vector<std::string>{"60.0", "60.0", "41.0"}));

    ASSERT_FALSE(
        db.Execute(sql::kDeleteTHDataOne, {std::int64_t{2}, "2016-05-01 08:30:00"}).isNull());
    // One of the four rows deleted leaves three.
    EXPECT_EQ(db.Execute("SELECT count(*) AS n FROM TH_Data").getInt("n"), 3);
}

TEST_F(DatabaseTest, TransactionsCommitAndAreRolledBackOnClose) {
    makeDb();
    // Each count opens its own session, so it sees only what was committed.
    auto count = [] {
        DbSession s;
        return s.db().Execute("SELECT count(*) AS n FROM TH_Data").getInt("n");
    };
    const std::vector<DbValue> row = {std::int64_t{1}, "2016-05-01 08:30:00", 20.0, 50.0};
    {
        DbSession s;
        ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
        ASSERT_FALSE(s.db().Execute(sql::kInsertTHData, row).isNull());
        ASSERT_FALSE(s.db().Execute(sql::kCommit).isNull());
    }
    EXPECT_EQ(count(), 1);
    {
        DbSession s;
        ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
        ASSERT_FALSE(s.db().Execute(sql::kInsertTHData, row).isNull());
        ASSERT_FALSE(s.db().Execute(sql::kRollback).isNull());
    }
    EXPECT_EQ(count(), 1);
    {
        DbSession s;  // left open: closing rolls it back
        ASSERT_FALSE(s.db().Execute(sql::kBegin).isNull());
        ASSERT_FALSE(s.db().Execute(sql::kInsertTHData, row).isNull());
    }
    EXPECT_EQ(count(), 1);
    // The write lock went with it: another writer gets in at once.
    CAdoConnection c;
    ASSERT_TRUE(c.ConnectAccess("./THDataBase.mdb", kPassword));
    EXPECT_FALSE(c.Execute(sql::kInsertTHData, row).isNull());
}

TEST_F(DatabaseTest, DbLockSerialisesWholeSequencesOfThreads) {
    makeDb();
    makeDb("backup.mdb");
    // inside counts threads between the start of a session and the end of an iteration; a value
    // above zero on entry means two sessions overlapped.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> failures{0};
    auto worker = [&](int id) {
        for (int i = 0; i < 25; ++i) {
            DbSession s;
            // The counter rises after the session is made and falls before it ends, so its window
            // lies wholly inside the session.
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            // Both threads use the same 25 times, told apart by ID, so all 50 rows differ.
            const std::vector<DbValue> row = {std::int64_t{id}, SaveTimeText(1000000 + i), 1.0,
                                              2.0};
            if (!s.ok() || s.db().Execute(sql::kInsertTHData, row).isNull())
                ++failures;
            {
                // The history collection writes the backup inside the main sequence, on a
                // connection of its own under the lock it already holds.
                CAdoConnection backup;
                if (!backup.ConnectAccess("./backup.mdb", kPassword) ||
                    backup.Execute(sql::kInsertTHData, row).isNull())
                    ++failures;
            }
            // The point's sync ID ends at 25, the last i + 1, which the check below reads for
            // point 2.
            if (s.db()
                    .Execute(sql::kUpdateNowSyncDataID, {std::int64_t{i + 1}, std::int64_t{id}})
                    .isNull())
                ++failures;
            std::this_thread::yield();
            inside.fetch_sub(1);
        }
    };
    std::thread first(worker, 1), second(worker, 2);
    first.join();
    second.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    {
        DbSession s;
        EXPECT_EQ(s.db().Execute("SELECT count(*) AS n FROM TH_Data").getInt("n"), 50);
        EXPECT_EQ(
            s.db().Execute(sql::kSelectNowSyncDataID, {std::int64_t{2}}).getInt("NowSyncDataID"),
            25);
    }
    CAdoConnection backup;
    // A session on a connection and path of the caller's, here for the backup file.
    DbSession b(backup, "./backup.mdb");
    EXPECT_EQ(b.db().Execute("SELECT count(*) AS n FROM TH_Data").getInt("n"), 50);
}

TEST_F(DatabaseTest, FailedConnectReleasesTheLockAtOnce) {
    {
        DbSession s;  // no database file here
        EXPECT_FALSE(s.ok());
        std::atomic<bool> taken{false};
        // Another thread takes DbLock while the failed session is still in scope, so the lock was
        // released on failure and not at the end of the scope.
        std::thread t([&] {
            std::lock_guard lock(DbLock());
            taken = true;
        });
        t.join();
        EXPECT_TRUE(taken.load());
    }
    // The failed connect leaves the main connection closed.
    EXPECT_FALSE(MainConnection().IsOpen());
}

// Closing an action's connection must not checkpoint the WAL each time (an idle handle
// keeps the file), and a file replaced under that idle handle must not be harmed by it.
TEST_F(DatabaseTest, IdleHandleKeepsWalAndNeverTouchesAReplacedFile) {
    makeDb();
    {
        DbSession s;
        ASSERT_FALSE(s.db().Execute(sql::kUpdatePointName, {"old file", std::int64_t{1}}).isNull());
    }
    EXPECT_TRUE(fs::exists("THDataBase.mdb-wal"));

    // Deleting the database with its WAL and shared-memory files, then making a new one at the
    // same name, replaces the file under the idle handle.
    for (const char* f : {"THDataBase.mdb", "THDataBase.mdb-wal", "THDataBase.mdb-shm"})
        fs::remove(f);
    makeDb();
    {
        DbSession s;
        ASSERT_FALSE(s.db().Execute(sql::kUpdatePointName, {"new file", std::int64_t{1}}).isNull());
    }
    makeDb("another.mdb");  // an open elsewhere drops the stale handle
    // The new file's WAL is still there, and the next session reads "new file", so nothing from
    // the old handle reached it.
    EXPECT_TRUE(fs::exists("THDataBase.mdb-wal"));
    {
        DbSession s;
        EXPECT_EQ(s.db().Execute(sql::kSelectAllPoints).get("ID_Name"), "new file");
    }

    CloseIdleDbHandles();  // the last close folds the WAL into the file
    EXPECT_FALSE(fs::exists("THDataBase.mdb-wal"));
    sqlite3* raw = nullptr;
    // A read-only raw open of the file alone, once the WAL is gone, sees "new file", so the write
    // reached the main file.
    ASSERT_EQ(sqlite3_open_v2("THDataBase.mdb", &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT ID_Name FROM Monitor_ID WHERE ID=1", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "new file");
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

// A second session inside the first, on the same thread, would reopen the shared
// connection and roll back the outer transaction.
TEST_F(DatabaseTest, NestedSessionIsRefusedAndTheOuterOneGoesOn) {
#ifndef NDEBUG
    GTEST_SKIP() << "debug builds abort instead (NestedSessionAbortsInDebugBuilds)";
#endif
    makeDb();
    makeDb("backup.mdb");
    const std::vector<DbValue> row = {std::int64_t{1}, "2016-05-01 08:30:00", 20.0, 50.0};
    DbSession outer;
    ASSERT_TRUE(outer.ok());
    // The outer session has an open transaction with one row when the inner one is attempted.
    ASSERT_FALSE(outer.db().Execute(sql::kBegin).isNull());
    ASSERT_FALSE(outer.db().Execute(sql::kInsertTHData, row).isNull());
    clearTraces();
    {
        DbSession inner;
        EXPECT_FALSE(inner.ok());
        // Even a caller that skips ok() gets nowhere near the outer connection.
        EXPECT_NE(&inner.db(), &MainConnection());
        EXPECT_FALSE(inner.db().IsOpen());
        EXPECT_TRUE(inner.db().Execute(sql::kSelectAllPoints).isNull());
        CAdoConnection other;
        // A nested session on a separate connection and file is refused too, and leaves that
        // connection closed.
        DbSession innerOnOther(other, "./backup.mdb");
        EXPECT_FALSE(innerOnOther.ok());
        EXPECT_FALSE(other.IsOpen());
    }
    auto lines = traces();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("DbSession refused: ", 0), 0u) << lines[0];
    EXPECT_TRUE(MainConnection().IsOpen());
    // The refusal neither released the lock nor closed the main connection; the outer transaction
    // goes on and commits both rows.
    EXPECT_FALSE(test::dbLockFreeForOthers());
    ASSERT_FALSE(outer.db().Execute(sql::kInsertTHData, row).isNull());
    ASSERT_FALSE(outer.db().Execute(sql::kCommit).isNull());
    // end() releases the lock before the session leaves scope.
    outer.end();
    EXPECT_TRUE(test::dbLockFreeForOthers());
    DbSession after;
    EXPECT_EQ(after.db().Execute("SELECT count(*) AS n FROM TH_Data").getInt("n"), 2);
}

TEST_F(DatabaseTest, NestedSessionAbortsInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds refuse the inner session instead";
#endif
    makeDb();
    // The threadsafe style runs the death test in a freshly started child rather than a fork of a
    // process that may already run threads; the message is matched as a regular expression.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            DbSession outer;
            DbSession inner;
        },
        "started inside another one");
}

// Taking the lock again on the thread that holds it would deadlock: it aborts in every
// build, naming the fault. Another thread simply finds it taken.
TEST(DbLockTest, RelockOnTheHoldingThreadAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::lock_guard first(DbLock());
            std::lock_guard second(DbLock());
        },
        "DbLock taken twice by the thread that holds it");
    // Held normally, the lock reports its owner, and try_lock on the holding thread returns false
    // rather than aborting, while other threads see it taken.
    std::lock_guard held(DbLock());
    EXPECT_TRUE(DbLock().heldByThisThread());
    EXPECT_FALSE(DbLock().try_lock());
    EXPECT_FALSE(test::dbLockFreeForOthers());
}

TEST_F(DatabaseTest, PrepareWithoutMainFileReportsAndCreatesNothing) {
    test::RecordingNotifier n;
    EXPECT_EQ(PrepareDatabaseFiles(n), DbFilesStatus::MainMissing);
    ASSERT_EQ(n.messages().size(), 1u);
    EXPECT_EQ(n.messages()[0].text, "缺少数据库文件！");
    EXPECT_EQ(n.messages()[0].caption, "");
    // The backup root is not created when the main file is missing.
    EXPECT_FALSE(fs::exists(dir / "root"));
    // The main connection's busy wait is at the cap here too.
    EXPECT_EQ(MainConnection().busyTimeoutMs(), CAdoConnection::kMaxBusyWaitSeconds * 1000);
}

TEST_F(DatabaseTest, PrepareCreatesPrivateBackupWithOnlyTheDataTables) {
    makeDb();
    {
        DbSession s;
        auto& db = s.db();
        ASSERT_FALSE(db.Execute(sql::kInsertTHData, {std::int64_t{1}, "2016-05-01 08:30:00",
                                                     OneDecimal(21.5f), OneDecimal(40.0f)})
                         .isNull());
        ASSERT_FALSE(db.Execute(sql::kInsertAlarmData, {std::int64_t{1}, "2016-05-01 08:31:00",
                                                        "温度上限报警", 31.5, 50.0, "1.5/Normal"})
                         .isNull());
        // A mains event; the last check expects it among the backup's Alarm_Data rows, after the
        // alarm.
        ASSERT_FALSE(
            db.Execute(sql::kInsertMainsEvent, {"2016-05-01 08:32:00", "市电断开"}).isNull());
    }
    // The rows are still in the main file's WAL: a plain file copy would miss them.
    ASSERT_GT(fs::file_size("THDataBase.mdb-wal"), 0u);

    test::RecordingNotifier n;
    EXPECT_EQ(PrepareDatabaseFiles(n), DbFilesStatus::Ready);
    EXPECT_TRUE(n.messages().empty());

    const fs::path folder = dir / "root" / "Termora";
    const fs::path backup = folder / "数据备份.mdb";
    ASSERT_TRUE(fs::exists(backup));
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    // The backup file is private to its owner at 0600, and its folder at 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // No copy of a password digest survives in the backup's pages.
    const std::string bytes = fileBytes(backup) + fileBytes(backup.string() + "-wal");
    // The file and its WAL are searched together for the MD5 digest of each password makeDb used.
    for (const auto& [account, password] : kPasswords)
        EXPECT_EQ(bytes.find(Md5Hex(password)), std::string::npos) << account;

    CAdoConnection c;
    ASSERT_TRUE(c.ConnectAccess(backup.string(), DbPassword()));
    // Only the two data tables are in the backup.
    EXPECT_EQ(column(c.Execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
                     "name"),
              (std::vector<std::string>{"Alarm_Data", "TH_Data"}));
    Recordset th = c.Execute(sql::kSelectTHDataAll);
    ASSERT_EQ(th.rowCount(), 1u);
    EXPECT_EQ(th.get("SaveTime"), "2016-05-01 08:30:00");
    EXPECT_EQ(th.get("Temperature"), "21.5");
    // The alarm and the mains event both appear, ordered by time.
    EXPECT_EQ(column(c.Execute("SELECT * FROM Alarm_Data ORDER BY SaveTime"), "Alarm_Event"),
              (std::vector<std::string>{"温度上限报警", "市电断开"}));
}

TEST_F(DatabaseTest, PrepareLeavesAnExistingBackupAlone) {
    makeDb();
    test::RecordingNotifier n;
    PrepareDatabaseFiles(n);
    const std::string backup = BackupDbPath();
    {
        CAdoConnection c;
        DbSession s(c, backup);
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(
            c.Execute(sql::kInsertTHData, {std::int64_t{9}, "2020-01-01 00:00:00", 1.0, 2.0})
                .isNull());
    }
    {
        DbSession s;
        ASSERT_FALSE(
            s.db()
                .Execute(sql::kInsertTHData, {std::int64_t{8}, "2020-01-01 00:00:00", 1.0, 2.0})
                .isNull());
    }
    // Row 9 went only into the backup and row 8 only into the main file; after this second prepare
    // the backup still holds just row 9, so it was neither replaced nor filled again.
    PrepareDatabaseFiles(n);
    EXPECT_TRUE(n.messages().empty());
    CAdoConnection c;
    DbSession s(c, backup);
    EXPECT_EQ(column(c.Execute(sql::kSelectTHDataAll), "ID"), (std::vector<std::string>{"9"}));
}

// A file where the root folder should be: no folder can be made below it, not even by
// root, and no empty file is left to pass for a backup at the next start.
TEST_F(DatabaseTest, PrepareReportsABackupThatCannotBeMade) {
    dir.write("root", "a file");
    makeDb();
    test::RecordingNotifier n;
    // Preparation still reports Ready, since the main file is sound; the backup failure is a
    // single message.
    EXPECT_EQ(PrepareDatabaseFiles(n), DbFilesStatus::Ready);
    ASSERT_EQ(n.messages().size(), 1u);
    EXPECT_EQ(n.messages()[0].text, "备份连接数据库失败！");
    // No backup file exists afterwards, and root keeps its contents.
    EXPECT_FALSE(fs::exists(BackupDbPath()));
    EXPECT_EQ(dir.read("root"), "a file");
}

TEST_F(DatabaseTest, DbInitMakesTheInstalledDatabase) {
    // Only one account gets its password on the command line, one with a space in it.
    ToolResult r = runDbInit({"THDataBase.mdb", "--password", "管理员=Adm1n pass"});
    ASSERT_EQ(r.code, 0);
    struct stat st {};
    ASSERT_EQ(::stat("THDataBase.mdb", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists("THDataBase.mdb-wal"));  // handed over complete

    // The two accounts without a password got random ones, printed once.
    std::map<std::string, std::string> printed;
    std::size_t pos = 0;
    // Each output line is "account: password"; a last line without a newline is taken through
    // npos, and a final newline ends the loop without an empty line.
    while (pos < r.out.size()) {
        std::size_t end = r.out.find('\n', pos);
        std::string line = r.out.substr(pos, end - pos);
        pos = end == std::string::npos ? r.out.size() : end + 1;
        auto sep = line.find(": ");
        ASSERT_NE(sep, std::string::npos) << line;
        printed[line.substr(0, sep)] = line.substr(sep + 2);
    }
    ASSERT_EQ(printed.size(), 2u) << r.out;
    for (const char* account : {"普通用户", "高级管理员"}) {
        const std::string& p = printed[account];
        // Each random password is ten letters or digits, and the two differ.
        EXPECT_EQ(p.size(), 10u);
        EXPECT_EQ(
            p.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
            std::string::npos);
    }
    EXPECT_NE(printed["普通用户"], printed["高级管理员"]);

    DbSession s;
    ASSERT_TRUE(s.ok());
    auto& db = s.db();
    Recordset points = db.Execute(sql::kSelectAllPoints);
    ASSERT_EQ(points.rowCount(), 255u);
    // 127 steps from point 1 reach point 128, a row in the middle checked for its defaults.
    for (int i = 1; i < 128; ++i) points.moveNext();
    EXPECT_EQ(points.getInt("ID"), 128);
    EXPECT_EQ(points.get("ID_Name"), "监测点128");
    EXPECT_EQ(points.getInt("WarnSwitch"), 1);
    EXPECT_EQ(points.getFloat("TempWarnUp"), 100.0);
    EXPECT_EQ(points.getFloat("TempWarnLow"), 0.0);
    EXPECT_EQ(points.getFloat("RHWarnUp"), 100.0);
    EXPECT_EQ(points.getFloat("RHWarnLow"), 0.0);
    EXPECT_EQ(points.getFloat("TempDValue"), 0.0);
    EXPECT_EQ(points.getFloat("RHDValue"), 0.0);
    EXPECT_EQ(points.getInt("PlaneGraphNo"), 0);
    EXPECT_EQ(points.getInt("PlaneGraphX"), -1);
    EXPECT_EQ(points.getInt("PlaneGraphY"), -1);
    EXPECT_EQ(points.getInt("NowSyncDataID"), 0);

    EXPECT_EQ(column(db.Execute("SELECT * FROM UserPasswordID"), "UserID"),
              (std::vector<std::string>{"普通用户", "管理员", "高级管理员"}));
    const std::map<std::string, std::string> passwords = {{"普通用户", printed["普通用户"]},
                                                          {"管理员", "Adm1n pass"},
                                                          {"高级管理员", printed["高级管理员"]}};
    for (const auto& [account, password] : passwords) {
        // The stored PasswordID is the MD5 hex digest of the password, and the lookup by digest
        // finds exactly one user.
        EXPECT_EQ(db.Execute(sql::kSelectUserWithPassword, {account, Md5Hex(password)}).rowCount(),
                  1u)
            << account;
        EXPECT_EQ(db.Execute(sql::kSelectUser, {account}).get("PasswordID"), Md5Hex(password));
    }
    // The same password with a different capital letter does not match.
    EXPECT_TRUE(db.Execute(sql::kSelectUserWithPassword, {"管理员", Md5Hex("adm1n pass")}).isEOF());
    // Only the two time indexes of the data tables exist.
    EXPECT_EQ(column(db.Execute("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
                     "name"),
              (std::vector<std::string>{"Alarm_Data_ID_SaveTime", "TH_Data_ID_SaveTime"}));
}

TEST_F(DatabaseTest, DbInitRefusesToOverwriteAndBadArguments) {
    dir.write("THDataBase.mdb", "precious");
    // An existing file ends the tool with code 1 and keeps its contents.
    EXPECT_EQ(runDbInit({"THDataBase.mdb"}).code, 1);
    EXPECT_EQ(dir.read("THDataBase.mdb"), "precious");

    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Bad arguments end with code 2: none at all, an unknown account, an account without "=", a
    // missing value and an unknown option; --version and --help end with 0.
    const std::vector<Case> cases = {
        {{}, 2},
        {{"new.mdb", "--password", "root=x"}, 2},
        {{"new.mdb", "--password", "管理员"}, 2},
        {{"new.mdb", "--password"}, 2},
        {{"new.mdb", "--bogus"}, 2},
        {{"--version"}, 0},
        {{"--help"}, 0},
    };
    for (const Case& k : cases) {
        ToolResult r = runDbInit(k.args);
        EXPECT_EQ(r.code, k.code) << (k.args.empty() ? "" : k.args.back());
    }
    // No case left new.mdb behind.
    EXPECT_FALSE(fs::exists("new.mdb"));
    EXPECT_EQ(runDbInit({"--version"}).out.rfind("vorn-th-dbinit ", 0), 0u);
}
