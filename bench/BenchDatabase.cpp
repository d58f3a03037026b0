#include "BenchDatabase.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "db/CAdoConnection.h"
#include "db/DbSchema.h"
#include "db/MainConnection.h"
#include "db/PgSql.h"

namespace vth {

namespace {

const std::map<std::string, std::string> kPasswords = {
    {"普通用户", "a"}, {"管理员", "b"}, {"高级管理员", "c"}};

}  // namespace

bool BenchDatabase::create(std::string& error) {
    if (!isServer())
        return CreateDatabaseFile(MainDbPath(), kPasswords, error);
    CAdoConnection db;
    db.SetTraceEnabled(false);  // the error is the bench's one line
    if (!db.ConnectAccess(m_url, DbPassword())) {
        error = shownName() + ": " + db.LastErrorDescription();
        return false;
    }
    const auto names = db.TableNames();
    db.Close();
    if (!names) {
        error = shownName() + ": " + db.LastErrorDescription();
        return false;
    }
    m_tablesBefore = *names;
    if (!CreateServerDatabase(m_url, kPasswords, error))
        return false;
    m_made = true;
    ::setenv("VORN_DB_URL", m_url.c_str(), 1);
    return true;
}

BenchDatabase::~BenchDatabase() {
    if (!m_made)
        return;
    CAdoConnection db;
    db.SetTraceEnabled(false);
    const auto names = db.ConnectAccess(m_url, DbPassword()) ? db.TableNames() : std::nullopt;
    if (!names) {
        std::fprintf(stderr, "the tables made in %s are left there: %s\n", shownName().c_str(),
                     db.LastErrorDescription().c_str());
        return;
    }
    for (const std::string& t : *names)
        if (std::find(m_tablesBefore.begin(), m_tablesBefore.end(), t) == m_tablesBefore.end())
            db.Execute("DROP TABLE \"" + t + "\"");
    db.Close();
}

std::string BenchDatabase::shownName() const {
    return isServer() ? pgsql::WithoutPassword(m_url) : MainDbPath();
}

std::string BenchDatabase::serverDurability() const {
    if (!isServer())
        return {};
    CAdoConnection db;
    if (!db.ConnectAccess(m_url, DbPassword()))
        return "unknown (" + db.LastErrorDescription() + ")";
    Recordset rs = db.Execute(
        "SELECT current_setting('fsync') AS f, current_setting('synchronous_commit') AS s");
    db.Close();
    if (rs.isNull() || rs.isEOF())
        return "unknown";
    return "fsync=" + rs.get("f") + ", synchronous_commit=" + rs.get("s");
}

}  // namespace vth
