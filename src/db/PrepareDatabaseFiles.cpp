#include "db/PrepareDatabaseFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/MainConnection.h"

namespace vth {

namespace {

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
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
    int fd = ::open(backupPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::close(fd);
    bool copied = false;
    {
        DbSession main(MainConnection(), mainPath);
        copied = main.ok() && !main.db().Execute(sql::kCopyDatabaseInto, {backupPath}).isNull();
    }
    if (!copied)
        ::unlink(backupPath.c_str());
}

}  // namespace

void PrepareDatabaseFiles(Notifier& notifier) {
    PrepareDatabaseFiles(notifier, MainDbPath(), BackupDbPath());
}

void PrepareDatabaseFiles(Notifier& notifier, const std::string& mainPath,
                          const std::string& backupPath) {
    MainConnection().SetConnectTimeOut(100);
    if (!pathExists(mainPath)) {
        notifier.showMessage("缺少数据库文件！");
        return;
    }
    makeFolders(std::filesystem::path(backupPath).parent_path());
    if (pathExists(backupPath))
        return;

    copyMainDatabase(mainPath, backupPath);

    bool opened = false;
    {
        CAdoConnection backup;
        DbSession session(backup, backupPath);
        if (session.ok()) {
            opened = true;
            // Each result is ignored: a table that will not go stays.
            backup.Execute(sql::kSecureDelete);
            backup.Execute(sql::kDropMonitorId);
            backup.Execute(sql::kDropPlaneGraph);
            backup.Execute(sql::kDropUserPasswordId);
            backup.Execute(sql::kCheckpoint);
        }
    }
    if (!opened)
        notifier.showMessage("备份连接数据库失败！");
}

}  // namespace vth
