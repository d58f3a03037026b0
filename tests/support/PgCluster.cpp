#include "support/PgCluster.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "db/CAdoConnection.h"

namespace vth::test {

namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

std::string& reasonText() {
    static std::string text;
    return text;
}

bool executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

PgCluster* PgCluster::shared() {
    static std::unique_ptr<PgCluster> cluster;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<PgCluster> c(new PgCluster());
        if (c->init(reasonText()))
            cluster = std::move(c);
    }
    return cluster.get();
}

const std::string& PgCluster::unavailableReason() {
    return reasonText();
}

std::string PgCluster::asServerUser(const std::string& command) const {
    return m_root ? "runuser -u postgres -- " + command : command;
}

bool PgCluster::init(std::string& reason) {
    for (const char* tool : {"initdb", "pg_ctl"})
        if (!executable(std::string(kBin) + "/" + tool)) {
            reason = std::string(kBin) + "/" + tool +
                     " is missing: install the postgresql package (scripts/deps.sh)";
            return false;
        }
    m_root = ::geteuid() == 0;
    struct passwd* pw = m_root ? ::getpwnam("postgres") : nullptr;
    if (m_root && !pw) {
        reason = "running as root without a postgres user to run the server as";
        return false;
    }
    char tmpl[] = "/tmp/vth-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        reason = "no temporary folder";
        return false;
    }
    m_dir = tmpl;
    if (m_root && ::chown(m_dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        reason = "cannot hand " + m_dir + " to the postgres user";
        return false;
    }
    const std::string init = asServerUser(std::string(kBin) + "/initdb -D " + m_dir +
                                          "/data -U postgres -A trust --no-locale -E UTF8 "
                                          "--no-sync >" + m_dir + "/initdb.log 2>&1");
    if (std::system(init.c_str()) != 0) {
        reason = "initdb failed, see " + m_dir + "/initdb.log";
        return false;
    }
    // The first matching line wins: the password role ahead of initdb's trust lines.
    const std::string hba = m_dir + "/data/pg_hba.conf";
    std::stringstream lines;
    lines << std::ifstream(hba).rdbuf();
    std::ofstream(hba, std::ios::trunc) << "local all " << kPasswordRole << " scram-sha-256\n"
                                        << lines.str();
    if (!start()) {
        reason = "the test server did not start, see " + m_dir + "/server.log";
        return false;
    }
    CAdoConnection admin;
    admin.SetTraceEnabled(false);
    if (!admin.ConnectAccess(uri("postgres"), "") ||
        admin.Execute(std::string("CREATE ROLE ") + kPasswordRole + " LOGIN PASSWORD '" +
                      kPasswordOfRole + "'")
            .isNull()) {
        reason = "the test server refused the password role";
        return false;
    }
    return true;
}

bool PgCluster::start() {
    // No TCP port: the socket in our own folder cannot meet another test run's server.
    const std::string cmd = asServerUser(
        std::string(kBin) + "/pg_ctl -D " + m_dir + "/data -l " + m_dir +
        "/server.log -w -t 60 -o \"-k " + m_dir +
        " -c listen_addresses= -c fsync=off -c max_connections=50\" start >/dev/null 2>&1");
    return std::system(cmd.c_str()) == 0;
}

bool PgCluster::stop() {
    const std::string cmd = asServerUser(std::string(kBin) + "/pg_ctl -D " + m_dir +
                                         "/data -w -t 60 -m fast stop >/dev/null 2>&1");
    return std::system(cmd.c_str()) == 0;
}

PgCluster::~PgCluster() {
    const std::string cmd = asServerUser(std::string(kBin) + "/pg_ctl -D " + m_dir +
                                         "/data -w -t 60 -m immediate stop >/dev/null 2>&1");
    (void)std::system(cmd.c_str());
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

std::string PgCluster::uri(const std::string& name) const {
    return "postgresql:///" + name + "?host=" + m_dir + "&user=postgres";
}

std::string PgCluster::createDatabase() {
    const std::string name = "vth_" + std::to_string(::getpid()) + "_" +
                             std::to_string(++m_nextDatabase);
    CAdoConnection admin;
    admin.SetTraceEnabled(false);
    if (!admin.ConnectAccess(uri("postgres"), "") ||
        admin.Execute("CREATE DATABASE " + name).isNull())
        return {};
    admin.Close();
    return uri(name);
}

}  // namespace vth::test
