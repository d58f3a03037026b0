// Export of a long data list: COUNT rows of ten points, names in Chinese, some rows
// entered by hand, written as text, .xlsx and PDF from the list's rows as the page's
// worker writes them (cell texts made while writing). Reported: seconds and bytes per
// file, and the peak resident memory. Runs offscreen in a fresh temporary folder.
//   export_bench [COUNT]   (100000)
#include <stdlib.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "records/PdfExport.h"
#include "records/RecordExport.h"

namespace {

using namespace vth;
using Seconds = std::chrono::duration<double>;

std::shared_ptr<const std::vector<DataRecordRow>> makeRows(long count) {
    auto rows = std::make_shared<std::vector<DataRecordRow>>();
    rows->reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        DataRecordRow r;
        r.id = static_cast<int32_t>(i % 10 + 1);
        const long minute = i / 10;
        r.time = RecordTime{static_cast<uint16_t>(2026), static_cast<uint8_t>(1 + minute / 40000 % 12),
                            static_cast<uint8_t>(1 + minute / 1440 % 28), static_cast<uint8_t>(minute / 60 % 24),
                            static_cast<uint8_t>(minute % 60), 0};
        r.temperature = -45.0f + static_cast<float>(i % 1800) / 10.0f;
        r.rh = static_cast<float>(i % 1050) / 10.0f;
        r.flags = i % 97 == 0 ? kHandEntry : 0;
        rows->push_back(r);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: export_bench [COUNT]\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);

    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "export-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        return 1;
    const fs::path dir(tmpl);

    auto points = std::make_shared<PointSnapshot>();
    for (int id = 1; id <= 10; ++id) points->point(id).Name = "冷库" + std::to_string(id) + "号";
    const ExportList list = DataExportList(makeRows(count), points);
    const ExportPage& page = DataExportPage();

    std::printf("export of %ld data rows\n", count);
    bool allWritten = true;
    for (const char* name : {"list.txt", "list.xlsx", "list.pdf"}) {
        const std::string path = (dir / name).string();
        JobProgress progress;
        const auto start = std::chrono::steady_clock::now();
        const std::string ext = fs::path(name).extension().string();
        const ExportResult r = ext == ".txt"    ? ExportText(list, page, path, progress)
                               : ext == ".xlsx" ? ExportSheet(list, page, path, progress)
                                                : ExportPdf(list, page, path, progress);
        const double s = Seconds(std::chrono::steady_clock::now() - start).count();
        allWritten = allWritten && r.status == ExportStatus::Written;
        std::error_code ec;
        std::printf("  %-5s %7.2f s  %10llu bytes%s\n", ext.c_str() + 1, s,
                    static_cast<unsigned long long>(fs::file_size(path, ec)),
                    r.status == ExportStatus::Written ? "" : ("  FAILED: " + r.error).c_str());
    }
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("  peak resident memory %ld MB\n", ru.ru_maxrss / 1024);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return allWritten ? 0 : 1;
}
