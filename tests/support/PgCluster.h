#pragma once

#include <string>

namespace vth::test {

// A throwaway PostgreSQL cluster for the tests of one process: initdb and pg_ctl from
// Debian's postgresql package, a Unix socket in a temporary folder and no TCP port,
// trust authentication for the `postgres` user; role `kPasswordRole` must give its
// password (kPasswordOfRole), for the tests of where a password comes from. initdb refuses root, so as root the
// server runs as the `postgres` system user through runuser. Started on first use and
// stopped with its folder removed when the process ends.
class PgCluster {
public:
    static constexpr const char* kPasswordRole = "vth_pw";
    static constexpr const char* kPasswordOfRole = "right-pw";

    // The process's cluster, started now if it is not running; nullptr when it cannot
    // run here, with the reason in `unavailableReason()`.
    static PgCluster* shared();
    static const std::string& unavailableReason();

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // A new, empty database of its own; its URI.
    std::string createDatabase();
    // URI of database `name`.
    std::string uri(const std::string& name) const;

    // Stops the server (fast shutdown: sessions are cut off) and starts it again, for
    // tests of a server that goes away; true once it is down / accepting again.
    bool stop();
    bool start();

private:
    PgCluster() = default;
    bool init(std::string& reason);
    std::string asServerUser(const std::string& command) const;

    std::string m_dir;      // socket folder, data folder and log under it
    bool m_root = false;
    int m_nextDatabase = 0;
};

}  // namespace vth::test
