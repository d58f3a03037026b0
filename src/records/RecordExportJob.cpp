#include "records/RecordExportJob.h"

#include <ctime>

#include "audit/AuditLog.h"
#include "records/PdfExport.h"

namespace vth {

ExportResult RunRecordExport(const ExportList& list, const ExportPage& page,
                             const std::string& path, int32_t userLevel, JobProgress& progress) {
    return RunRecordExport(list, page, path, ExportFormatOf(path), userLevel, progress);
}

ExportResult RunRecordExport(const ExportList& list, const ExportPage& page,
                             const std::string& path, ExportFormat format, int32_t userLevel,
                             JobProgress& progress) {
    progress.setTotal(static_cast<int64_t>(list.rows));
    ExportResult result;
    switch (format) {
        case ExportFormat::Text:
            result = ExportText(list, page, path, progress);
            break;
        case ExportFormat::Sheet:
            result = ExportSheet(list, page, path, progress);
            break;
        case ExportFormat::Pdf:
            result = ExportPdf(list, page, path, progress);
            break;
        case ExportFormat::None:
            return {ExportStatus::Skipped, path, "not a .txt, .xlsx or .pdf file name", 0};
    }
    if (result.status == ExportStatus::Written)
        result.audited = AppendAudit(ExportAuditEntry(userLevel, result.path, result.rows),
                                     std::time(nullptr));
    return result;
}

}  // namespace vth
