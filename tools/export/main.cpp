// vorn-th-export: the data or alarm records of chosen points and a time range as text,
// .xlsx or PDF, written by the records pages' own export, for cron jobs and collectors
// without a screen. Exit status: 0 written, 2 bad arguments, 1 database or file failure,
// each failure said in one line on standard error.
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "common/Notifier.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSession.h"
#include "db/DbTrace.h"
#include "db/MainConnection.h"
#include "db/NodeStore.h"
#include "records/ExportCommand.h"
#include "records/RecordExportJob.h"
#include "records/RecordFormat.h"

namespace {

using namespace vth;

// The tool has no login: its audit rows carry no user level.
constexpr int32_t kNoUserLevel = -1;

// The database wrapper's trace is several lines a failure; the tool says one, with the
// wrapper's description of the last failure in it.
std::string& LastDbFailure() {
    static std::string last;
    return last;
}

void KeepDbFailure(const std::string& trace) {
    const std::size_t at = trace.find("Description: ");
    if (at == std::string::npos)
        return;
    const std::size_t from = at + 13;
    LastDbFailure() = trace.substr(from, trace.find('\n', from) - from);
}

int Fail(int code, std::string why) {
    if (code == 1 && !LastDbFailure().empty())
        why += " (" + LastDbFailure() + ")";
    std::fprintf(stderr, "vorn-th-export: %s\n", why.c_str());
    return code;
}

// Qt's notes about the platform (no runtime folder and the like) are not the tool's to say.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg)
        std::fprintf(stderr, "vorn-th-export: %s\n", text.toLocal8Bit().constData());
}

// Rows of the command's query, decoded as the page's worker decodes them; nullopt when
// the database cannot be read.
template <typename Row, typename Decoder>
std::optional<std::vector<Row>> ReadRows(const BoundQuery& query, Decoder decode,
                                         std::string& error) {
    std::vector<Row> rows;
    DbSession s;
    if (!s.ok()) {
        error = "cannot open the database THDataBase.mdb";
        return std::nullopt;
    }
    const bool read = s.db().ExecuteEach(query.sql, query.params, [&](const RowView& row) {
        rows.push_back(decode(row));
        return true;
    });
    if (!read) {
        error = "cannot read the records";
        return std::nullopt;
    }
    return rows;
}

int Run(const ExportCommand& c) {
    namespace fs = std::filesystem;
    // OUT names a place as seen from where the tool was started.
    std::error_code ec;
    const fs::path out = fs::absolute(c.out, ec);
    if (ec)
        return Fail(2, "OUT cannot be resolved: " + c.out);
    if (!fs::is_directory(c.workdir, ec))
        return Fail(2, "--workdir is not a folder: " + c.workdir);
    if (::chdir(c.workdir.c_str()) != 0)
        return Fail(2, "--workdir cannot be entered: " + c.workdir);

    {
        DbSession s;
        if (!s.ok())
            return Fail(1, "cannot open the database THDataBase.mdb in " + c.workdir);
        // Older files gain the audit table and the hand-entry column the query reads.
        if (!EnsureAuditSchema(s.db()))
            return Fail(1, "cannot prepare the database for the audit trail");
    }
    PointTable table;
    NullNotifier quiet;
    if (!LoadPointsFromDatabase(table, quiet))
        return Fail(1, "cannot read the points of the database");
    auto points = std::make_shared<const PointSnapshot>(table);

    const QueryRequest request = ExportQueryOf(c);
    std::string error;
    ExportList list;
    const ExportPage* page = nullptr;
    if (c.table == RecordTable::Data) {
        auto rows = ReadRows<DataRecordRow>(BuildDataQuery(request), DataRowDecoder(points), error);
        if (!rows)
            return Fail(1, error);
        list = DataExportList(std::make_shared<const std::vector<DataRecordRow>>(std::move(*rows)),
                              points);
        page = &DataExportPage();
    } else {
        auto rows =
            ReadRows<AlarmRecordRow>(BuildAlarmQuery(request), AlarmRowDecoder(points), error);
        if (!rows)
            return Fail(1, error);
        list = AlarmExportList(
            std::make_shared<const std::vector<AlarmRecordRow>>(std::move(*rows)), points);
        page = &AlarmExportPage();
    }

    JobProgress progress;
    const ExportResult result =
        RunRecordExport(list, *page, out.string(), c.format, kNoUserLevel, progress);
    if (result.status != ExportStatus::Written)
        return Fail(1, "cannot write " + result.path + ": " + result.error);
    if (!result.audited)
        return Fail(1, "wrote " + result.path + " but could not store its audit row");
    std::printf("%s: %zu rows\n", result.path.c_str(), result.rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const vth::ExportCommandParse parsed = vth::ParseExportCommand(args);
    if (!parsed.command)
        return Fail(2, parsed.error);
    if (parsed.command->help) {
        std::fputs(vth::kExportCommandUsage, stdout);
        return 0;
    }
    if (parsed.command->version) {
        std::printf("vorn-th-export %s\n", VTH_VERSION);
        return 0;
    }
    vth::setDbTraceSink(KeepDbFailure);
    qInstallMessageHandler(QuietQt);
    // PDF needs fonts and a paint device, not a screen.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const int code = Run(*parsed.command);
    vth::MainConnection().Close();
    vth::CloseIdleDbHandles();
    return code;
}
