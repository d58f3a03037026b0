// The data records list over a large table: TH_Data holds COUNT samples of three points,
// the page's list runs the all-time several-points query of those three on its worker
// and fills its model in chunks. Reported: the time until the last row is in the list,
// the same SELECT run by the sqlite3 shell on the same file (output to /dev/null), their
// ratio, the longest gap between two repaints of the list while it fills, and the peak
// resident memory. Runs offscreen in a fresh temporary working directory.
// With --db-url the main database is that PostgreSQL database (it must hold none of the
// program's tables; the run drops the ones it made) and the shell is psql.
//   records_bench [COUNT] [--db-url URI]   (1000000)
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchDatabase.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/PgSql.h"
#include "link/Recorder.h"
#include "records/CVorn_TH_Main_DataRecord_Show_ChildDlg.h"
#include "records/RecordQuery.h"
#include "widgets/CEditListCtrl.h"
#include "widgets/UiFonts.h"

namespace {

using Seconds = std::chrono::duration<double>;

// Three points, one sample each a minute, values moving through the limits. Built by the
// engine itself: the benchmark is about reading, not about a million inserts.
bool fillTable(long count) {
    vth::DbSession s;
    if (!s.ok())
        return false;
    const std::string sql =
        "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH) "
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "SELECT i % 3 + 1, strftime('%Y-%m-%d %H:%M:%S', 1451606400 + (i / 3) * 60, "
        "'unixepoch'), -45.0 + (i % 1800) / 10.0, (i % 1050) / 10.0 FROM n";
    const std::string serverSql =
        "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH) "
        "SELECT i % 3 + 1, to_char(timestamp '2016-01-01' + (i / 3) * interval '1 minute', "
        "'YYYY-MM-DD HH24:MI:SS'), -45.0 + (i % 1800) / 10.0, (i % 1050) / 10.0 "
        "FROM generate_series(0, ?) AS n(i)";
    if (!s.db().IsServer())
        return !s.db().Execute(sql, {std::int64_t{count - 1}}).isNull();
    // Statistics and visibility made now, so no autovacuum of the new rows runs into a
    // timed pass.
    return !s.db().Execute(serverSql, {std::int64_t{count - 1}}).isNull() &&
           !s.db().Execute("VACUUM ANALYZE TH_Data").isNull();
}

// The statement with its bound IDs written in, for the shell.
std::string withValues(const vth::BoundQuery& q) {
    std::string out;
    std::size_t param = 0;
    for (char c : q.sql) {
        if (c == '?' && param < q.params.size())
            out += std::to_string(std::get<std::int64_t>(q.params[param++]));
        else
            out += c;
    }
    return out;
}

// The engine's own shell: sqlite3 on the file, or psql on the server database `url`.
double shellSeconds(const std::string& sql, const std::string& url) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        FILE* null = std::freopen("/dev/null", "w", stdout);
        (void)null;
        if (url.empty())
            ::execlp("sqlite3", "sqlite3", "-batch", "THDataBase.mdb", sql.c_str(), nullptr);
        else
            ::execlp("psql", "psql", "-X", "-q", "-A", "-t", "-d", url.c_str(), "-c",
                     sql.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

// Notes the time of every repaint of the list.
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget* viewport) { viewport->installEventFilter(this); }
    void restart() {
        m_timer.start();
        m_last = 0;
        m_longest = 0;
        m_paints = 0;
    }
    qint64 longestGapMs() const { return m_longest; }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && m_timer.isValid()) {
            const qint64 now = m_timer.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_paints;
        }
        return false;
    }

private:
    QElapsedTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_paints = 0;
};

struct Fill {
    double seconds;
    int rows;
    qint64 longestGapMs;
    int paints;
};

Fill fillList(vth::CVorn_TH_Main_DataRecord_Show_ChildDlg& frame, const vth::QueryRequest& r,
              PaintClock& paints) {
    // The window asks for a repaint every 10 ms, as a scrolling or resized window would;
    // each must come through while the worker is reading.
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] { frame.list()->viewport()->update(); });
    repaint.start(10);
    paints.restart();
    const auto start = std::chrono::steady_clock::now();
    frame.runQuery(r);
    while (!frame.queryIdle()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double s = Seconds(std::chrono::steady_clock::now() - start).count();
    repaint.stop();
    return {s, frame.model()->rowCount(), paints.longestGapMs(), paints.paints()};
}

long peakRssMb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1000000;
    std::string url;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--db-url" && i + 1 < argc && vth::pgsql::IsServerUri(argv[i + 1])) {
            url = argv[++i];
        } else if ((count = std::atol(argv[i])) < 3) {
            std::fprintf(stderr,
                         "usage: records_bench [COUNT] [--db-url postgresql://...]   "
                         "(COUNT at least 3)\n");
            return 2;
        }
    }
    const char* shellName = url.empty() ? "sqlite3" : "psql";
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char tmpl[] = "/tmp/vth-records-bench-XXXXXX";
    if (!::mkdtemp(tmpl))
        return 1;
    const std::filesystem::path dir = tmpl;
    std::filesystem::current_path(dir);
    ::setenv("VORN_BACKUP_ROOT", (dir / "backup").c_str(), 1);
    std::string error;
    vth::BenchDatabase database(url);
    if (!database.create(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!fillTable(count)) {
        std::fprintf(stderr, "records_bench: the table could not be filled\n");
        return 1;
    }

    QApplication qapp(argc, argv);
    vth::InstallFontSubstitutions();
    vth::NullNotifier notifier;
    vth::Recorder app(notifier);
    app.LoadPoints();
    vth::QueryRequest request;
    request.mode = vth::kSeveralPoints;
    request.ids = {1, 2, 3};
    request.allTime = true;
    const std::string shellSql = withValues(vth::BuildDataQuery(request));

    int result = 0;
    {
        vth::CVorn_TH_Main_DataRecord_Show_ChildDlg frame(app);
        frame.resize(1200, 800);
        frame.show();
        PaintClock paints(frame.list()->viewport());

        // One pass of each first, so both read a file already in the page cache.
        shellSeconds(shellSql, url);
        fillList(frame, request, paints);

        std::vector<double> shell, ours;
        std::vector<Fill> fills;
        for (int run = 0; run < 3; ++run) {
            shell.push_back(shellSeconds(shellSql, url));
            fills.push_back(fillList(frame, request, paints));
            ours.push_back(fills.back().seconds);
        }
        std::sort(shell.begin(), shell.end());
        std::sort(ours.begin(), ours.end());
        qint64 gap = 0;
        int paintCount = 0;
        for (const Fill& f : fills) {
            gap = std::max(gap, f.longestGapMs);
            paintCount += f.paints;
            if (f.rows != count)
                result = 1;
        }
        const double ratio = ours[1] / shell[1];
        std::printf("rows listed: %d of %ld (3 points, all time, several-points query)\n",
                    fills.back().rows, count);
        std::printf("list filled (query on the worker, chunks into the model): median %.3f s "
                    "(%.3f..%.3f)\n", ours[1], ours[0], ours[2]);
        std::printf("%s shell, same SELECT, same %s, output to /dev/null: median %.3f s "
                    "(%.3f..%.3f)\n", shellName, url.empty() ? "file" : "database", shell[1],
                    shell[0], shell[2]);
        std::printf("ratio list/shell: %.2f (target <= 2)\n", ratio);
        std::printf("longest gap between repaints while filling: %lld ms over %d repaints "
                    "(target < 100)\n", static_cast<long long>(gap), paintCount);
        std::printf("peak resident memory: %ld MB (target < 300)\n", peakRssMb());
        if (ratio > 2.0 || gap >= 100 || peakRssMb() >= 300)
            result = 1;
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return result;
}
