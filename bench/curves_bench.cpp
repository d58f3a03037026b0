// History curve speed: one point with ROWS rows a half-minute apart (about a year at the
// default million), queried for all time as the query button does, thinned, laid out and,
// with the windows built, drawn into an image. Next to it the sqlite3 command-line tool
// runs the same SELECT on the same file. Every figure is the median of RUNS warm runs.
// Runs in a fresh temporary working directory.
//   curves_bench [ROWS] [--runs N]   (1000000, 5)
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "views/HisCurveLines.h"
#include "views/HisCurveQuery.h"
#include "views/HisCurveQueryThread.h"
#include "views/curve/CurveTime.h"

#ifdef VTH_WITH_UI
#include <QApplication>

#include "views/curve/CPlot.h"
#include "widgets/UiFonts.h"
#endif

extern char** environ;

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool fill(long rows) {
    vth::DbSession s;
    if (!s.ok())
        return false;
    auto& db = s.db();
    // Time texts half a minute apart from 2016-01-01; a slow wave in both columns,
    // one hot minute and one cold one.
    const std::string insert =
        "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
        "INSERT INTO TH_Data (ID, SaveTime, Temperature, RH) "
        "SELECT 1, strftime('%Y-%m-%d %H:%M:%S', 1451606400 + i * 30, 'unixepoch'), "
        "20 + (i % 97) / 10.0, 50 + (i % 89) / 10.0 FROM c";
    const bool ok = !db.Execute(vth::sql::kBegin).isNull() &&
                    !db.Execute(insert, {std::int64_t{rows - 1}}).isNull() &&
                    !db.Execute("UPDATE TH_Data SET Temperature = 85 WHERE ID = 1 AND SaveTime = ?",
                                {std::string("2016-04-01 12:00:00")})
                         .isNull() &&
                    !db.Execute("UPDATE TH_Data SET Temperature = -30 WHERE ID = 1 AND "
                                "SaveTime = ?",
                                {std::string("2016-09-01 03:00:30")})
                         .isNull() &&
                    !db.Execute(vth::sql::kCommit).isNull();
    return ok;
}

// Wall time of the sqlite3 tool running `sql` on the file, its output thrown away.
double sqliteCli(const std::string& sql) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"sqlite3", "THDataBase.mdb", sql.c_str(), nullptr};
    pid_t pid = 0;
    const auto t0 = Clock::now();
    if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto t1 = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds(t1 - t0) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    long rows = 1000000;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::atol(a.c_str()) >= 2)
            rows = std::atol(a.c_str());
        else {
            std::fprintf(stderr, "usage: curves_bench [ROWS] [--runs N]\n");
            return 2;
        }
    }
#ifdef VTH_WITH_UI
    if (!::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    vth::InstallFontSubstitutions();
#endif

    char tmpl[] = "/tmp/vth-curves-bench-XXXXXX";
    if (!::mkdtemp(tmpl))
        return 1;
    const std::filesystem::path dir = tmpl;
    std::filesystem::current_path(dir);
    std::string error;
    if (!vth::CreateDatabaseFile("./THDataBase.mdb",
                                 {{"普通用户", "a"}, {"管理员", "b"}, {"高级管理员", "c"}}, error) ||
        !fill(rows)) {
        std::fprintf(stderr, "could not make the database: %s\n", error.c_str());
        return 1;
    }

    vth::HisCurveRequest request;
    request.pointId = 1;
    request.allTime = true;
    const vth::HisCurveStatement statement = vth::MakeHisCurveStatement(request);

    // Phases, each on its own: reading, thinning, laying out.
    std::vector<double> read, build, layout, total, drawn, cli;
    std::size_t rowsRead = 0;
    std::size_t plotted = 0;
    for (int r = 0; r <= runs; ++r) {  // run 0 warms the file cache and is not counted
        std::vector<vth::HisChartLineData> got;
        std::atomic<bool> stop{false};
        const auto t0 = Clock::now();
        {
            vth::DbSession s;
            if (!s.ok() || !vth::ReadHisCurveRows(s.db(), statement, stop, got))
                return 1;
        }
        const auto t1 = Clock::now();
        const vth::HisCurveLines lines = vth::BuildHisCurveLines(got, 0);
        const auto t2 = Clock::now();
        vth::RealtimeCurve::PlotModel model;
        model.AddSeries("温度", 0, vth::RealtimeCurve::kTemperatureColour, 2);
        model.AddSeries("湿度", 0, vth::RealtimeCurve::kHumidityColour, 2);
        for (const auto& s : lines.temperature) model.AppendSample(0, s.time, s.value);
        for (const auto& s : lines.humidity) model.AppendSample(1, s.time, s.value);
        model.TimeAxis().SetRange(lines.time.min, lines.time.max);
        const vth::RealtimeCurve::PlotFrame f = model.Compose({0, 0, 1400, 800});
        const auto t3 = Clock::now();
        rowsRead = got.size();
        plotted = lines.temperature.size();
        if (r > 0) {
            read.push_back(seconds(t1 - t0));
            build.push_back(seconds(t2 - t1));
            layout.push_back(seconds(t3 - t2));
        }
        (void)f;
    }

    // The whole way, as the page goes: the query thread from the button to its texts,
    // then the chart painted.
    vth::NullNotifier notifier;
    for (int r = 0; r <= runs; ++r) {
#ifdef VTH_WITH_UI
        vth::RealtimeCurve::CPlot plot;
        plot.resize(1400, 800);
        vth::RealtimeCurve::PlotModel& model = plot.model();
#else
        vth::RealtimeCurve::PlotModel model;
#endif
        model.AddSeries("温度", 0, vth::RealtimeCurve::kTemperatureColour, 2);
        model.AddSeries("湿度", 0, vth::RealtimeCurve::kHumidityColour, 2);
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        vth::HisCurveQueryThread thread(model, notifier, vth::SystemClock(),
                                        {nullptr,
                                         [&](const vth::CurveStatTexts&) {
                                             std::lock_guard l(m);
                                             done = true;
                                             cv.notify_all();
                                         },
                                         nullptr});
        const auto t0 = Clock::now();
        thread.Start(request);
        {
            std::unique_lock l(m);
            cv.wait(l, [&] { return done; });
        }
        const auto t1 = Clock::now();
#ifdef VTH_WITH_UI
        const QImage image = plot.renderImage();
#else
        const vth::RealtimeCurve::PlotFrame f = model.Compose({0, 0, 1400, 800});
#endif
        const auto t2 = Clock::now();
        if (r > 0) {
            total.push_back(seconds(t2 - t0));
            drawn.push_back(seconds(t2 - t1));
        }
    }

    const std::string cliSql = "SELECT * FROM TH_Data WHERE ID=1 ORDER BY ID,SaveTime";
    for (int r = 0; r <= runs; ++r) {
        const double t = sqliteCli(cliSql);
        if (t < 0) {
            std::fprintf(stderr, "the sqlite3 tool did not run (Debian package sqlite3)\n");
            return 1;
        }
        if (r > 0)
            cli.push_back(t);
    }

    vth::MainConnection().Close();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);

    const double query = median(total);
    const double tool = median(cli);
    std::printf("%zu rows of one point, %zu samples a line after thinning; median of %d warm runs\n",
                rowsRead, plotted, runs);
    std::printf("  read and parse   %7.3f s\n", median(read));
    std::printf("  thin, statistics %7.3f s\n", median(build));
    std::printf("  lines laid out   %7.3f s\n", median(layout));
#ifdef VTH_WITH_UI
    std::printf("  query button to drawn curve %7.3f s (of which drawing %.3f s)\n", query,
                median(drawn));
#else
    std::printf("  query button to laid-out curve %7.3f s (windows not built)\n", query);
#endif
    std::printf("  sqlite3 tool, same SELECT   %7.3f s\n", tool);
    std::printf("  ratio %.2f (target <= 2), total %s 1 s\n", query / tool,
                query < 1.0 ? "under" : "NOT under");
    return 0;
}
