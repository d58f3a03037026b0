// Import of samples from an `.xlsx` workbook as the data page's sheet export writes it:
// COUNT rows of three points. Reported, median of three runs into an emptied TH_Data: the
// workbook read and checked, the rows stored in their one transaction with the audit row,
// both together (target < 10 s for 100,000 rows), and the peak resident memory. Runs in a
// fresh temporary working directory.
//   import_bench [COUNT]   (100000)
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "records/ImportWorkbook.h"
#include "records/RecordExport.h"
#include "records/SampleImport.h"

namespace {

using Seconds = std::chrono::duration<double>;

long peakRssMb() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Three points, one sample each a minute from 2016-01-01, values through the whole range
// a node measures; about one row in 18 dashed in the list, as a real export has them.
std::shared_ptr<std::vector<vth::DataRecordRow>> listRows(long count) {
    auto rows = std::make_shared<std::vector<vth::DataRecordRow>>();
    rows->reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        vth::DataRecordRow r;
        r.id = static_cast<int32_t>(i % 3 + 1);
        const long minute = i / 3;
        const long day = minute / 1440;
        r.time = {2016, static_cast<uint8_t>(1 + day / 28 % 12), static_cast<uint8_t>(1 + day % 28),
                  static_cast<uint8_t>(minute / 60 % 24), static_cast<uint8_t>(minute % 60), 0};
        r.temperature = -45.0f + static_cast<float>(i % 1800) / 10.0f;
        r.rh = static_cast<float>(i % 1000) / 10.0f;
        rows->push_back(r);
    }
    return rows;
}

long storedRows() {
    vth::DbSession s;
    if (!s.ok())
        return -1;
    const vth::Recordset rs = s.db().Execute("SELECT COUNT(*) AS N FROM TH_Data");
    return rs.isNull() ? -1 : rs.getInt("N");
}

bool emptyTable() {
    vth::DbSession s;
    return s.ok() && !s.db().Execute(vth::sql::kDeleteTHDataAll).isNull();
}

}  // namespace

int main(int argc, char** argv) {
    long count = 100000;
    if (argc > 1 && (count = std::atol(argv[1])) < 1) {
        std::fprintf(stderr, "usage: import_bench [COUNT]   (at least 1)\n");
        return 2;
    }
    char tmpl[] = "/tmp/vth-import-bench-XXXXXX";
    if (!::mkdtemp(tmpl))
        return 1;
    const std::filesystem::path dir = tmpl;
    std::filesystem::current_path(dir);
    ::setenv("VORN_BACKUP_ROOT", (dir / "backup").c_str(), 1);
    std::string error;
    if (!vth::CreateDatabaseFile("./THDataBase.mdb",
                                 {{"普通用户", "a"}, {"管理员", "b"}, {"高级管理员", "c"}}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    auto points = std::make_shared<vth::PointSnapshot>();
    for (int id = 1; id <= 3; ++id) points->point(id).Name = "监测点" + std::to_string(id);
    const std::string path = (dir / "samples.xlsx").string();
    vth::JobProgress exportProgress;
    const auto exportStart = std::chrono::steady_clock::now();
    const vth::ExportResult written = vth::ExportSheet(vth::DataExportList(listRows(count), points),
                                                       vth::DataExportPage(), path, exportProgress);
    const double exportSeconds = Seconds(std::chrono::steady_clock::now() - exportStart).count();
    if (written.status != vth::ExportStatus::Written) {
        std::fprintf(stderr, "import_bench: the workbook could not be written: %s\n",
                     written.error.c_str());
        return 1;
    }

    int result = 0;
    std::vector<double> reads, stores, totals;
    std::size_t samples = 0;
    int64_t skipped = 0;
    for (int run = 0; run < 3; ++run) {
        if (!emptyTable())
            return 1;
        const auto start = std::chrono::steady_clock::now();
        const vth::ImportPlan plan = vth::ReadImportWorkbook(path);
        const auto read = std::chrono::steady_clock::now();
        vth::JobProgress progress;
        const vth::ImportOutcome outcome =
            vth::StoreImport(plan.samples, path, 2, std::time(nullptr), progress);
        const auto end = std::chrono::steady_clock::now();
        if (!plan.headerOk || outcome != vth::ImportOutcome::Done ||
            storedRows() != static_cast<long>(plan.samples.size()) ||
            static_cast<long>(plan.samples.size()) + plan.skipped != count) {
            std::fprintf(stderr, "import_bench: run %d did not import every row\n", run + 1);
            result = 1;
        }
        samples = plan.samples.size();
        skipped = plan.skipped;
        reads.push_back(Seconds(read - start).count());
        stores.push_back(Seconds(end - read).count());
        totals.push_back(Seconds(end - start).count());
    }
    for (auto* v : {&reads, &stores, &totals}) std::sort(v->begin(), v->end());
    std::printf("workbook: %ld rows of 3 points, %.1f MB, written by the sheet export in %.3f s\n",
                count, static_cast<double>(std::filesystem::file_size(path)) / 1e6, exportSeconds);
    std::printf("rows stored: %zu, skipped as dashed: %lld\n", samples,
                static_cast<long long>(skipped));
    std::printf("read and checked: median %.3f s (%.3f..%.3f)\n", reads[1], reads[0], reads[2]);
    std::printf("stored with the audit row, one transaction: median %.3f s (%.3f..%.3f)\n",
                stores[1], stores[0], stores[2]);
    std::printf("import in all: median %.3f s (%.3f..%.3f) (target < 10 s for 100000 rows)\n",
                totals[1], totals[0], totals[2]);
    std::printf("peak resident memory: %ld MB\n", peakRssMb());
    if (totals[1] * 100000.0 / static_cast<double>(count) >= 10.0)
        result = 1;
    vth::MainConnection().Close();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return result;
}
