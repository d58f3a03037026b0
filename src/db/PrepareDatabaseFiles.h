#pragma once

#include <string>

#include "common/Notifier.h"

namespace vth {

enum class DbFilesStatus {
    // The program may go on. A main file that could not be checked right now (locked,
    // not writable) is not refused: each database action reports its own failure.
    Ready,
    MainMissing,  // "缺少数据库文件！" was shown; start-up goes on without a database
    MainInvalid,  // not a database or tables missing: the program must not run on it
};

// "数据库文件无效或缺少数据表：<path>\n请用 vorn-th-dbinit 创建数据库。"
std::string InvalidMainDatabaseText(const std::string& mainPath);

// "无法连接数据库服务器：<URI without its password>\n<the server's or libpq's reason>", shown
// at start-up when the central server cannot be reached (wrong password, unknown host,
// server down); the program goes on and each database action reports its own failure.
std::string ServerUnreachableText(const std::string& uri, const std::string& reason);

// Shown at start-up when sys.ini's 主数据库 holds a password, which is not used.
inline constexpr const char* kIniDbPasswordUnusedText =
    "sys.ini 中主数据库的地址含有密码，此密码不会被使用。\n请把密码写入 ~/.pgpass（或 PGPASSWORD）。";

// Whether the main database file exists and is a database with the five tables. Shows
// nothing and changes nothing. A server URI (MainDbLocation) is checked for the tables;
// a server that cannot be reached is not refused.
DbFilesStatus CheckMainDatabaseFile(const std::string& mainPath);

// Start-up check of the database files. A missing main database is reported; one that is
// no database or lacks a table is reported and refused, and no backup is made from it.
// Otherwise the backup database (its folder included) is made from the main one when
// there is none yet (it keeps only TH_Data and Alarm_Data), and an existing backup that
// lacks either table gets it back.
DbFilesStatus PrepareDatabaseFiles(Notifier& notifier);

// Same with explicit paths (tests).
DbFilesStatus PrepareDatabaseFiles(Notifier& notifier, const std::string& mainPath,
                                   const std::string& backupPath);

}  // namespace vth
