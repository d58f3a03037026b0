#pragma once

#include <cstdint>
#include <string>

#include "records/RecordExport.h"

namespace vth {

// One export as the pages and vorn-th-export make it: the kind by the path's extension,
// the file written, then its audit row in a session of its own (newValue the path the
// file went to, rowCount its rows). Runs on a worker; PDF needs a QGuiApplication.
ExportResult RunRecordExport(const ExportList& list, const ExportPage& page,
                             const std::string& path, int32_t userLevel, JobProgress& progress);
// The same with the kind given, whatever the path's extension.
ExportResult RunRecordExport(const ExportList& list, const ExportPage& page,
                             const std::string& path, ExportFormat format, int32_t userLevel,
                             JobProgress& progress);

}  // namespace vth
