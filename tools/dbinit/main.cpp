// vorn-th-dbinit FILE [--password ACCOUNT=PASSWORD ...]
// vorn-th-dbinit --url URI [--password ACCOUNT=PASSWORD ...]
//
// Creates the main database as installed, in a file or on a PostgreSQL server: the five tables, point rows 1…255 with their
// values before any setting, and the three operator accounts. No password is built in:
// an account given none gets a random one, printed once.
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"
#include "db/PgSql.h"

namespace {

constexpr const char* kUsage =
    "Usage: vorn-th-dbinit FILE [--password ACCOUNT=PASSWORD ...]\n"
    "       vorn-th-dbinit --url URI [--password ACCOUNT=PASSWORD ...]\n"
    "Creates the database FILE (it must not exist yet) with the tables, the point rows\n"
    "1..255 and the accounts 普通用户, 管理员 and 高级管理员.\n"
    "With --url, the same in the PostgreSQL database URI (postgresql://USER@HOST/DB),\n"
    "which must not hold the tables yet; its password comes from ~/.pgpass or\n"
    "PGPASSWORD, never from the command line.\n"
    "An account without --password gets a random password, printed once as\n"
    "\"ACCOUNT: PASSWORD\".\n"
    "  --url URI                    a central PostgreSQL database instead of FILE\n"
    "  --password ACCOUNT=PASSWORD  initial password of ACCOUNT (may be repeated)\n"
    "  --help                       this text\n"
    "  --version                    program version\n";

bool isAccount(const std::string& name) {
    for (const char* a : vth::kAccountNames)
        if (name == a)
            return true;
    return false;
}

// 10 letters and digits from the OpenSSL generator, without modulo bias.
bool randomPassword(std::string& out) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned kCount = sizeof kChars - 1;  // 62
    out.clear();
    while (out.size() < 10) {
        unsigned char buf[32];
        if (RAND_bytes(buf, sizeof buf) != 1)
            return false;
        for (unsigned char b : buf) {
            if (b >= 256 - 256 % kCount)
                continue;
            out += kChars[b % kCount];
            if (out.size() == 10)
                break;
        }
    }
    return true;
}

int usageError(const char* what, const char* arg) {
    std::fprintf(stderr, "vorn-th-dbinit: %s%s\n%s", what, arg, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    std::string url;
    std::map<std::string, std::string> passwords;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("vorn-th-dbinit %s\n", VTH_VERSION);
            return 0;
        }
        std::string value;
        if (arg == "--url" || arg.rfind("--url=", 0) == 0) {
            if (arg == "--url" && i + 1 >= argc)
                return usageError("--url needs a URI", "");
            if (!url.empty())
                return usageError("more than one --url", "");
            url = arg == "--url" ? argv[++i] : arg.substr(std::strlen("--url="));
            if (!vth::pgsql::IsServerUri(url))
                return usageError("--url needs a postgresql:// URI: ",
                                  vth::pgsql::WithoutPassword(url).c_str());
            continue;
        }
        if (arg == "--password") {
            if (i + 1 >= argc)
                return usageError("--password needs ACCOUNT=PASSWORD", "");
            value = argv[++i];
        } else if (arg.rfind("--password=", 0) == 0) {
            value = arg.substr(std::strlen("--password="));
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option ", argv[i]);
        } else {
            if (!file.empty())
                return usageError("more than one FILE: ", argv[i]);
            file = arg;
            continue;
        }
        auto eq = value.find('=');
        if (eq == std::string::npos)
            return usageError("--password needs ACCOUNT=PASSWORD", "");
        std::string account = value.substr(0, eq);
        if (!isAccount(account))
            return usageError("unknown account: ", account.c_str());
        if (eq + 1 == value.size())
            return usageError("empty password for account ", account.c_str());
        passwords[account] = value.substr(eq + 1);
    }
    if (file.empty() && url.empty())
        return usageError("no FILE given", "");
    if (!file.empty() && !url.empty())
        return usageError("FILE and --url given: ", file.c_str());

    std::map<std::string, std::string> generated;
    for (const char* account : vth::kAccountNames) {
        if (passwords.count(account))
            continue;
        std::string p;
        if (!randomPassword(p)) {
            std::fprintf(stderr, "vorn-th-dbinit: no random numbers available\n");
            return 1;
        }
        passwords[account] = p;
        generated[account] = p;
    }

    std::string error;
    if (!url.empty()) {
        if (!vth::CreateServerDatabase(url, passwords, error)) {
            std::fprintf(stderr, "vorn-th-dbinit: cannot create %s\n", error.c_str());
            return 1;
        }
    } else if (!vth::CreateDatabaseFile(file, passwords, error)) {
        std::fprintf(stderr, "vorn-th-dbinit: cannot create %s\n", error.c_str());
        return 1;
    }
    // Hand the file over complete: the last close checkpoints the WAL into it.
    vth::CloseIdleDbHandles();
    for (const char* account : vth::kAccountNames)
        if (auto it = generated.find(account); it != generated.end())
            std::printf("%s: %s\n", account, it->second.c_str());
    return 0;
}
