#pragma once

#include <string>
#include <vector>

namespace vth {

// The main database of one benchmark run: THDataBase.mdb made in the working directory,
// or, given a server URI, that PostgreSQL database with the schema and rows
// `vorn-th-dbinit --url` makes; VORN_DB_URL is set for the process so every session of
// the program opens it. The server database must hold none of the program's tables;
// the tables the run made are dropped at its end, so the same database serves the next.
class BenchDatabase {
public:
    explicit BenchDatabase(std::string url) : m_url(std::move(url)) {}
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    bool create(std::string& error);
    bool isServer() const { return !m_url.empty(); }
    // What the report names: the file, or the URI without a password.
    std::string shownName() const;
    // The server's own durability settings as it reports them ("fsync=on,
    // synchronous_commit=on"); the bench never changes them. Empty for the file.
    std::string serverDurability() const;

private:
    std::string m_url;
    std::vector<std::string> m_tablesBefore;
    bool m_made = false;
};

}  // namespace vth
