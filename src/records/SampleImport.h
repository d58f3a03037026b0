#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/JobProgress.h"

namespace vth {

// Samples read from a workbook into TH_Data, marked as entered by hand.

inline constexpr const char* kImportDialogTitle = "请选择导入的excel文件";
inline constexpr const char* kImportFileTypes = "Excel Files(*.xlsx *.xls)";
inline constexpr const char* kImportSheetName = "历史数据";
inline constexpr int kImportColumnCount = 7;
inline constexpr std::array<const char*, kImportColumnCount> kImportHeaders = {
    "编号", "监测点ID", "监测点名称", "日期", "时间", "温度值", "湿度值"};

inline constexpr const char* kImportFormatErrorText = "导入文件中的数据格式错误！";
inline constexpr const char* kImportDoneText = "导入成功！";
inline constexpr const char* kImportNoConnectionText = "导入数据时连接数据库错误，未导入任何数据！";
inline constexpr const char* kImportFailedText = "导入数据时写入数据库错误，未导入任何数据！";
inline constexpr const char* kImportProgressText = "正在导入数据…";
// The success message names at most this many skipped rows.
inline constexpr std::size_t kNamedSkippedRows = 5;

// One data row as it will be stored.
struct ImportSample {
    int id = 0;
    std::string saveTime;  // "YYYY-MM-DD HH:MM:SS"
    double temperature = 0.0;
    double humidity = 0.0;
    bool operator==(const ImportSample&) const = default;
};

// The header row: at least seven cells, the first seven exactly kImportHeaders in order.
bool ImportHeaderAccepted(const std::vector<std::string>& row);

// A data row: ID 1..255 in cell 2, date "YYYY-MM-DD" in cell 4 and time "HH:MM:SS" in
// cell 5 (a real calendar time), temperature and humidity as finite numbers in cells 6
// and 7; spaces around a cell do not count. Values are kept with one decimal. Nullopt
// for anything else: stored, it would break every later time comparison.
std::optional<ImportSample> ParseImportRow(const std::vector<std::string>& row);

// Where the rows come from: the row count with the header row, and a reader of row k
// (from 1; row 1 is the header row) that fails for a row it cannot give.
struct SheetSource {
    int totalRows = 0;
    std::function<bool(std::vector<std::string>& row, int rowNumber)> readRow;
};

struct ImportPlan {
    bool headerOk = false;
    std::vector<ImportSample> samples;  // in sheet order
    int64_t skipped = 0;                // rows that were not blank and did not parse
    std::vector<int> skippedRows;       // sheet row numbers of the first few of them
};

// Checks the header row and parses every data row. Blank rows are left out silently.
ImportPlan PlanImport(const SheetSource& sheet);

enum class ImportOutcome { Done, NoConnection, Failed, Cancelled };

// The samples and one audit row (the file name, the row count) in one transaction of a
// database session of its own: all of them or none. Stops, with nothing stored, once
// `progress` is cancelled.
ImportOutcome StoreImport(const std::vector<ImportSample>& samples, const std::string& fileName,
                          int32_t userLevel, std::time_t now, JobProgress& progress);

// What the operator is told after the import: the format error for a refused header
// row (whatever the outcome), nothing after a cancel.
std::optional<std::string> ImportMessage(const ImportPlan& plan, ImportOutcome outcome);

}  // namespace vth
