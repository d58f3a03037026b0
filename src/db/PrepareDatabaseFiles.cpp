#include "db/PrepareDatabaseFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/MainConnection.h"
#include "db/PgSql.h"

namespace vth {

namespace {

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// What an interrupted backup creation leaves behind: the file was made, the copy never
// came. It holds nothing, so it is made again.
bool isEmptyRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Every missing level, new ones private to the user: the backup holds all the history.
void makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (partial.empty() || pathExists(partial.string()))
            continue;
        ::mkdir(partial.c_str(), 0700);
    }
}

// A consistent copy of the main database, WAL content included (a plain copy of the
// file could miss commits still in its WAL). The target is made first so it is private
// from the start; a failed copy leaves no empty file behind to pass for a backup.
void copyMainDatabase(const std::string& mainPath, const std::string& backupPath) {
    if (isEmptyRegularFile(backupPath))
        ::unlink(backupPath.c_str());
    int fd = ::open(backupPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::close(fd);
    // An absolute name is never read as a "file:" URI by the engine.
    std::error_code ec;
    const std::string target = std::filesystem::absolute(backupPath, ec).string();
    bool copied = false;
    if (!ec) {
        DbSession main(MainConnection(), mainPath);
        copied = main.ok() && !main.db().Execute(sql::kCopyDatabaseInto, {target}).isNull();
    }
    if (!copied)
        ::unlink(backupPath.c_str());
}

// A station whose main database is on a server keeps its backup as a local file all the
// same; it starts empty, with the two tables, as the server's rows cannot be copied.
bool createEmptyBackup(const std::string& backupPath) {
    if (isEmptyRegularFile(backupPath))
        ::unlink(backupPath.c_str());
    int fd = ::open(backupPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    CAdoConnection backup;
    const bool made = backup.ConnectEmptyFile(backupPath, DbPassword()) &&
                      CreateMissingTables(backup, kBackupTables);
    backup.Close();
    if (!made)
        ::unlink(backupPath.c_str());
    return made;
}

// Makes the backup when there is none, and gives an existing one back the tables it
// lacks. False when the backup cannot be opened or repaired.
bool prepareBackup(const std::string& mainPath, const std::string& backupPath) {
    bool fresh = !pathExists(backupPath) || isEmptyRegularFile(backupPath);
    if (fresh && pgsql::IsServerUri(mainPath)) {
        createEmptyBackup(backupPath);
        fresh = false;  // nothing of the main tables to drop
    } else if (fresh) {
        copyMainDatabase(mainPath, backupPath);
    }

    CAdoConnection backup;
    DbSession session(backup, backupPath);
    if (!session.ok())
        return false;
    if (fresh) {
        // Each result is ignored: a table that will not go stays.
        backup.Execute(sql::kSecureDelete);
        backup.Execute(sql::kDropMonitorId);
        backup.Execute(sql::kDropPlaneGraph);
        backup.Execute(sql::kDropUserPasswordId);
        backup.Execute(sql::kDropAuditLog);
        backup.Execute(sql::kCheckpoint);
    }
    return CreateMissingTables(backup, kBackupTables);
}

}  // namespace

std::string InvalidMainDatabaseText(const std::string& mainPath) {
    const std::string shown =
        pgsql::IsServerUri(mainPath) ? pgsql::WithoutPassword(mainPath) : mainPath;
    return "数据库文件无效或缺少数据表：" + shown + "\n请用 vorn-th-dbinit 创建数据库。";
}

std::string ServerUnreachableText(const std::string& uri, const std::string& reason) {
    return "无法连接数据库服务器：" + pgsql::WithoutPassword(uri) + "\n" + reason;
}

namespace {

// A server that cannot be reached now is no reason to refuse: every action reports its
// own failure and the next one may find it back. Why it could not goes to `unreachable`.
DbFilesStatus checkServer(const std::string& uri, std::string& unreachable) {
    CAdoConnection db;
    DbSession session(db, uri);
    if (!session.ok()) {
        unreachable = db.LastErrorDescription();
        return DbFilesStatus::Ready;
    }
    const auto missing = MissingTables(db, kMainTables);
    return missing && !missing->empty() ? DbFilesStatus::MainInvalid : DbFilesStatus::Ready;
}

}  // namespace

DbFilesStatus CheckMainDatabaseFile(const std::string& mainPath) {
    if (pgsql::IsServerUri(mainPath)) {
        std::string unreachable;
        return checkServer(mainPath, unreachable);
    }
    if (!pathExists(mainPath))
        return DbFilesStatus::MainMissing;
    struct stat st {};
    if (::stat(mainPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return DbFilesStatus::MainInvalid;
    CAdoConnection db;
    DbSession session(db, mainPath);
    if (!session.ok())
        return db.LastOpenFoundNoDatabase() ? DbFilesStatus::MainInvalid : DbFilesStatus::Ready;
    const auto missing = MissingTables(db, kMainTables);
    return missing && !missing->empty() ? DbFilesStatus::MainInvalid : DbFilesStatus::Ready;
}

DbFilesStatus PrepareDatabaseFiles(Notifier& notifier) {
    if (IniDbUrlHoldsPassword())
        notifier.showMessage(kIniDbPasswordUnusedText);
    return PrepareDatabaseFiles(notifier, MainDbLocation(), BackupDbPath());
}

DbFilesStatus PrepareDatabaseFiles(Notifier& notifier, const std::string& mainPath,
                                   const std::string& backupPath) {
    MainConnection().SetConnectTimeOut(100);
    std::string unreachable;
    const DbFilesStatus status = pgsql::IsServerUri(mainPath)
                                     ? checkServer(mainPath, unreachable)
                                     : CheckMainDatabaseFile(mainPath);
    if (!unreachable.empty())
        notifier.showMessage(ServerUnreachableText(mainPath, unreachable));
    if (status == DbFilesStatus::MainMissing) {
        notifier.showMessage("缺少数据库文件！");
        return status;
    }
    if (status == DbFilesStatus::MainInvalid) {
        notifier.showMessage(InvalidMainDatabaseText(mainPath));
        return status;
    }
    makeFolders(std::filesystem::path(backupPath).parent_path());
    if (!prepareBackup(mainPath, backupPath))
        notifier.showMessage("备份连接数据库失败！");
    return status;
}

}  // namespace vth
