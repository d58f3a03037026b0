#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "records/JobProgress.h"
#include "records/PointSnapshot.h"
#include "records/RecordRows.h"

namespace vth {

inline constexpr const char* kExportSavedFormat = "导出文件保存于%s!";
inline constexpr const char* kExportOpenFailedText = "打开文件出错!";
// The column the data page's text and workbook exports add after its seven.
inline constexpr const char* kSourceHeader = "来源";
// Under a PDF page that shows a hand-entered row (its number carries kHandEntryMark).
inline constexpr const char* kHandEntryFootnote = "* 手工录入";

// What differs between the two records pages when their list is exported.
struct ExportPage {
    const char* sheetName;
    std::vector<std::string> sheetHeaders;
    std::vector<std::string> pdfHeaders;
    std::vector<double> pdfX;  // points from the left edge, one per column
    double headerBaseline;     // points from the bottom edge
    int rowsPerPage;
    double rowPitch;
    double firstRowOffset;
    double headerSize;
    double bodySize;
    std::vector<int> chineseColumns;  // drawn in the Chinese font; the rest in the Latin one
    bool sourceColumn;                // the data page marks hand-entered rows
};
const ExportPage& DataExportPage();
const ExportPage& AlarmExportPage();

// The list as shown: its header texts and, by row and column, its cell texts, made when
// asked (on the export's worker, from a copy of the list's rows). `handEntry` is set on
// the data page only.
struct ExportList {
    std::vector<std::string> headers;
    std::size_t rows = 0;
    std::function<std::string(std::size_t row, int column)> cell;
    std::function<bool(std::size_t row)> handEntry;
};

// The list of a page over a copy of its rows and the points as its query saw them: the
// list's own headers and cell texts (RecordFormat), hand-entered rows on the data page.
ExportList DataExportList(std::shared_ptr<const std::vector<DataRecordRow>> rows,
                          std::shared_ptr<const PointSnapshot> points);
ExportList AlarmExportList(std::shared_ptr<const std::vector<AlarmRecordRow>> rows,
                           std::shared_ptr<const PointSnapshot> points);

enum class ExportFormat { None, Text, Sheet, Pdf };

// By the path's extension in lower case: "txt", "xls" or "xlsx", "pdf"; anything else
// writes nothing.
ExportFormat ExportFormatOf(const std::string& path);
// Where a spreadsheet export goes: a legacy ".xls" cannot be written, so such a name
// ends in ".xlsx" instead; other paths stay.
std::string SheetExportPath(const std::string& path);

// "%4d%02d%02d%02d%02d%02d" of the local time: the file name the Save dialog proposes.
std::string DefaultExportName(std::time_t now);

struct ExportFileType {
    std::string filter;     // as the Save dialog lists it
    std::string extension;  // its default extension
};
// Level 2 may write all three kinds; the others PDF only.
std::vector<ExportFileType> ExportFileTypes(int userLevel);

std::string ExportSavedText(const std::string& path);

// Skipped: the path names none of the three kinds, so nothing was written.
enum class ExportStatus { Written, Cancelled, Failed, Skipped };
struct ExportResult {
    ExportStatus status = ExportStatus::Failed;
    std::string path;   // where the file is (written) or was to go
    std::string error;  // why not, for logs and the command line
    std::size_t rows = 0;
    bool audited = false;  // a written file's audit row is stored
};

// The rows' texts as GBK, a tab after every cell, CRLF after every line. The file appears
// under `path` only when complete; `progress` counts rows and may cancel.
ExportResult ExportText(const ExportList& list, const ExportPage& page, const std::string& path,
                        JobProgress& progress);
// The page's sheet of an `.xlsx` workbook: its header row and one text cell per list cell;
// the workbook's other sheets kept, the sheet's old content in "CSpreadSheetBackup".
ExportResult ExportSheet(const ExportList& list, const ExportPage& page, const std::string& path,
                         JobProgress& progress);

// The header texts a text or workbook export writes: the given ones, then "来源" on the
// data page; and a row's cells the same way.
std::vector<std::string> ExportedHeaders(const std::vector<std::string>& headers,
                                         const ExportPage& page);
std::vector<std::string> ExportedCells(const ExportList& list, const ExportPage& page,
                                       std::size_t row);

// Baselines in points from the bottom edge; rows count from 0 over the whole list.
int PdfPageCount(const ExportPage& page, std::size_t rows);
double PdfRowBaseline(const ExportPage& page, std::size_t row);
// Under the last row a page can hold.
double PdfFootnoteBaseline(const ExportPage& page);

// The audit row of a written export or a finished print.
AuditEntry ExportAuditEntry(int32_t userLevel, const std::string& path, std::size_t rows);
AuditEntry PrintAuditEntry(int32_t userLevel, std::size_t rows);

}  // namespace vth
