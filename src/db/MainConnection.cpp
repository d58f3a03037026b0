#include "db/MainConnection.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vth {

CAdoConnection& MainConnection() {
    static CAdoConnection connection;
    return connection;
}

DbMutex& DbLock() {
    static DbMutex lock;
    return lock;
}

std::string DbPassword() {
    const char* p = std::getenv("VORN_DB_PASSWORD");
    return p ? p : "mossvale";
}

std::string MainDbPath() {
    return "./THDataBase.mdb";
}

namespace {

std::string homeDirectory() {
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && pw.pw_dir)
        return pw.pw_dir;
    return ".";
}

}  // namespace

std::string BackupDbPath() {
    std::string root;
    if (const char* r = std::getenv("VORN_BACKUP_ROOT"); r && *r)
        root = r;
    else
        root = homeDirectory();
    if (root.empty() || root.back() != '/')
        root += '/';
    return root + "Termora/数据备份.mdb";
}

}  // namespace vth
