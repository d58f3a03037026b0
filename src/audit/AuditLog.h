#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "db/CAdoConnection.h"

namespace vth {

// The audit trail: table Audit_Log of the main database, append-only, one row per change
// an operator makes to records or settings (and each start, stop, user switch and failed
// login). Each row carries a SHA-256 over its own content and the previous row's hash, so
// a row changed or removed from outside breaks the chain from there on.
namespace audit {
// Actions, as stored.
inline constexpr const char* kProgramStart = "程序启动";
inline constexpr const char* kProgramStop = "程序退出";
inline constexpr const char* kUserSwitch = "切换用户";
inline constexpr const char* kLoginFailed = "登录失败";
inline constexpr const char* kPasswordChange = "修改密码";
inline constexpr const char* kPointName = "修改监测点名称";
inline constexpr const char* kPointId = "修改节点ID";
inline constexpr const char* kTempLimits = "修改温度上下限";
inline constexpr const char* kRHLimits = "修改湿度上下限";
inline constexpr const char* kOffsets = "修改温湿度补差值";
inline constexpr const char* kAlarmSwitch = "修改报警开关";
inline constexpr const char* kEditRecord = "修改数据";
inline constexpr const char* kDeleteRecord = "删除数据";
inline constexpr const char* kDeleteRange = "按时间段删除数据";
inline constexpr const char* kDeleteAll = "删除全部数据";
inline constexpr const char* kAddRecord = "添加数据";
inline constexpr const char* kAddSeries = "添加连续数据";
inline constexpr const char* kDeleteAlarm = "删除报警记录";
inline constexpr const char* kDeleteAlarmRange = "按时间段删除报警记录";
inline constexpr const char* kDeleteAlarmAll = "删除全部报警记录";
inline constexpr const char* kAddAlarm = "添加报警记录";
inline constexpr const char* kMainsEvent = "添加市电事件";
inline constexpr const char* kImport = "导入数据";
inline constexpr const char* kRestore = "恢复数据";
inline constexpr const char* kValueShift = "数据平移";
inline constexpr const char* kExport = "导出数据";
inline constexpr const char* kPrint = "打印数据";
inline constexpr const char* kDeviceSettings = "修改设备管理设置";
inline constexpr const char* kAlarmSettings = "修改报警设置";
inline constexpr const char* kSmsSettings = "修改短信报警设置";
inline constexpr const char* kOneKeySettings = "修改一键功能设置";
inline constexpr const char* kPlanChange = "修改平面图";
inline constexpr const char* kPlanPoint = "修改平面图监测点";
inline constexpr const char* kAlarmAck = "确认报警";
}  // namespace audit

// What one audit row says; the time, the hash chain and the row number are added when
// it is appended.
struct AuditEntry {
    int32_t userLevel = 0;  // 0 普通用户, 1 管理员, 2 高级管理员
    std::string action;     // one of audit::k...
    int32_t pointId = 0;    // 0: no single point
    std::string saveTime;   // the SaveTime, or "start ~ end" for a range; empty: none
    std::string oldValue;   // what was there ("25.3/60.1"), empty for additions
    std::string newValue;   // what is there now, empty for deletions
    int64_t rowCount = 0;   // rows the change touched
};

struct AuditRow {
    int64_t seq = 0;
    std::string time;     // local "%Y-%m-%d %H:%M:%S"
    std::string account;  // the level's account name
    AuditEntry entry;
    std::string prevHash;  // hex
    std::string hash;      // hex
    std::string station;   // host name of the station that wrote it; '' on older rows
};

// Creates Audit_Log when it is missing (older databases gain it); also adds the hand
// marker column of TH_Data and the station column of Audit_Log when missing. Part of
// start-up; false when it could not.
bool EnsureAuditSchema(CAdoConnection& db);

// Appends one row on a connection whose session (and transaction, for a bulk change)
// the caller holds, so the change and its audit row commit or roll back together.
// Appends from several stations to one server database wait for each other, so the
// chain stays unbroken.
bool AppendAudit(CAdoConnection& db, const AuditEntry& entry, std::time_t now);
// Same in a session of its own on the main database (start, stop, logins).
bool AppendAudit(const AuditEntry& entry, std::time_t now = std::time(nullptr));
// Several rows in one transaction of their own, all or none; true for none.
bool AppendAuditAll(CAdoConnection& db, const std::vector<AuditEntry>& entries, std::time_t now);
// Same in a session of its own on the main database.
bool AppendAuditAll(const std::vector<AuditEntry>& entries, std::time_t now);

// The first row (by seq) whose hash does not match its content and its predecessor's
// hash, or whose seq skips; nullopt when the whole chain holds. A chain that cannot be
// read counts as broken at the first row not read. Rows with their time in [from, to]
// (texts "YYYY-MM-DD HH:MM:SS") for the viewer, by seq; empty when unreadable.
std::optional<int64_t> FirstBrokenAuditRow(CAdoConnection& db);
std::vector<AuditRow> ReadAuditRows(CAdoConnection& db, const std::string& from,
                                    const std::string& to);

// "审计记录被篡改" with the row number, for the start-up check.
std::string AuditBrokenText(int64_t seq);

// --- beyond the first interface -------------------------------------------------------

inline constexpr const char* kAuditSchemaFailedText = "无法建立审计记录表，操作将无法记录！";
inline constexpr const char* kAuditUnreadableText = "无法读取审计记录，未能校验！";

// SHA-256 (hex) over a length-prefixed encoding of every column but the hash itself:
// seq, time, level, account, action, point, SaveTime, old, new, row count, prevHash, and
// the station unless it is empty (rows from before it existed keep their hashes).
std::string AuditHash(const AuditRow& row);

// What the chain check found: `readable` false when the rows could not be read to the end
// (then `brokenAt` names the first row not verified).
struct AuditCheck {
    bool readable = true;
    std::optional<int64_t> brokenAt;
};
AuditCheck CheckAuditChain(CAdoConnection& db);

// Start-up, on the main database in a session of its own: EnsureAuditSchema, the chain
// check, then the start row. Returns the texts to show the operator (none when all is
// well); the start row is written whatever the check found, so a break stays on record.
std::vector<std::string> StartAuditTrail(int32_t userLevel, std::time_t now);

// The viewer's query in a session of its own; nullopt when the database could not be read.
std::optional<std::vector<AuditRow>> LoadAuditRows(const std::string& from, const std::string& to);

}  // namespace vth
