#pragma once

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "audit/AuditLog.h"

namespace vth {

// What the audit viewer lists and exports, Qt-free so the window only presents it.

inline constexpr std::size_t kAuditColumnCount = 11;
inline constexpr std::array<const char*, kAuditColumnCount> kAuditColumnTitles = {
    "序号", "时间", "用户", "工作站", "操作", "监测点ID", "记录时间", "原值", "新值", "记录数", "校验值"};

inline constexpr const char* kAuditRangeOrderText = "开始时间不能晚于结束时间！";
inline constexpr const char* kAuditReadFailedText = "读取审计记录失败！";
inline constexpr const char* kAuditNothingToExportText = "没有可导出的审计记录！";
inline constexpr const char* kAuditExportFailedText = "导出审计记录失败！";
inline constexpr const char* kAuditExportDoneText = "导出审计记录成功！";

// One cell as the list shows it: no point ID for 0; tabs and line breaks as blanks, so an
// exported line stays one line of cells. Empty for a column out of range.
std::string AuditCell(const AuditRow& row, std::size_t column);
std::array<std::string, kAuditColumnCount> AuditRowCells(const AuditRow& row);

// A query range, both ends included, as "YYYY-MM-DD HH:MM:SS" texts.
struct AuditRange {
    std::string from;
    std::string to;
};
// The viewer's range on opening: from 00:00:00 thirty days back to 23:59:59 today.
AuditRange DefaultAuditRange(std::time_t now);
// The refusal text for a query range; empty when it is fine.
std::string CheckAuditRange(const AuditRange& range);

// Titles, then one line per row: cells separated by tabs, lines ended by CRLF (UTF-8).
std::string AuditExportText(const std::vector<AuditRow>& rows);

// The export text in GBK, a character GBK lacks written as '?'. False when the file could
// not be written whole.
bool WriteAuditExport(const std::string& path, const std::vector<AuditRow>& rows);

}  // namespace vth
