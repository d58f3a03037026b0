#include "db/MainConnection.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "common/SysSettings.h"
#include "db/PgSql.h"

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

struct IniDbUrl {
    std::string url;  // without its password
    bool heldPassword = false;
};

IniDbUrl iniDbUrl() {
    // Every database session asks, the link's once per collected record: the file is
    // read again only when it is another one or has changed.
    struct Seen {
        bool valid = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
        IniDbUrl url;
    };
    static std::mutex lock;
    static Seen seen;
    struct stat st {};
    const bool exists = ::stat(kSysIniPath, &st) == 0;
    std::lock_guard guard(lock);
    if (exists && seen.valid && seen.dev == st.st_dev && seen.ino == st.st_ino &&
        seen.size == st.st_size && seen.mtime.tv_sec == st.st_mtim.tv_sec &&
        seen.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return seen.url;
    const std::string raw = ReadMainDbUrl();
    seen.url.url = pgsql::IsServerUri(raw) ? pgsql::WithoutPassword(raw) : raw;
    seen.url.heldPassword = seen.url.url != raw;
    seen.valid = exists;
    seen.dev = st.st_dev;
    seen.ino = st.st_ino;
    seen.size = st.st_size;
    seen.mtime = st.st_mtim;
    return seen.url;
}

const char* envDbUrl() {
    const char* u = std::getenv("VORN_DB_URL");
    return u && *u ? u : nullptr;
}

}  // namespace

std::string MainDbUrl() {
    if (const char* u = envDbUrl())
        return u;
    return iniDbUrl().url;
}

bool IniDbUrlHoldsPassword() {
    return !envDbUrl() && iniDbUrl().heldPassword;
}

std::string MainDbLocation() {
    std::string url = MainDbUrl();
    return url.empty() ? MainDbPath() : url;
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
