#include "audit/AuditLog.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <limits>

#include "db/DbSchema.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"

namespace vth {

namespace {

const std::string kNoPrevHash(64, '0');
// Rows read per statement by the check: bounded memory at any length of the chain.
constexpr int64_t kSliceRows = 4096;
constexpr std::array<const char*, 1> kAuditTable = {"Audit_Log"};
// Any fixed number: every station appending to one server database asks for the same.
constexpr int64_t kAppendLockKey = 0x5654484155444954;

// The columns the hash covers, in table order, as the database hands them back: text,
// or nullopt for NULL (which no append writes, so a NULL put in from outside shows).
using HashFields = std::array<std::optional<std::string>, 11>;

std::string hexOf(const unsigned char* bytes, unsigned int length) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2u);
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0f];
    }
    return out;
}

// Each field as "<byte length>:<bytes>\n", NULL as "N\n": no two different rows encode
// alike, whatever bytes their texts hold. An empty station is left out, as rows written
// before the column existed were hashed without it; any other station, NULL included,
// is covered, so blanking or setting it from outside breaks the row.
std::string hashOf(const HashFields& fields, const std::optional<std::string>& station) {
    std::string encoded = "vth-audit-1\n";
    std::vector<std::optional<std::string>> all(fields.begin(), fields.end());
    if (!station || !station->empty())
        all.push_back(station);
    for (const auto& f : all) {
        if (!f) {
            encoded += "N\n";
            continue;
        }
        encoded += std::to_string(f->size());
        encoded += ':';
        encoded += *f;
        encoded += '\n';
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(encoded.data(), encoded.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    return hexOf(digest, length);
}

HashFields fieldsOf(const AuditRow& r) {
    return {std::to_string(r.seq),
            r.time,
            std::to_string(r.entry.userLevel),
            r.account,
            r.entry.action,
            std::to_string(r.entry.pointId),
            r.entry.saveTime,
            r.entry.oldValue,
            r.entry.newValue,
            std::to_string(r.entry.rowCount),
            r.prevHash};
}

constexpr const char* kHashedColumns[] = {"Seq",      "LogTime",  "UserLevel", "Account",
                                          "Action",   "PointID",  "SaveTime",  "OldValue",
                                          "NewValue", "RowCount", "PrevHash"};

std::optional<std::string> storedStation(const Recordset& rs) {
    if (rs.isNullValue("Station"))
        return std::nullopt;
    return rs.get("Station");
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

HashFields storedFields(const Recordset& rs) {
    HashFields f;
    for (std::size_t i = 0; i < f.size(); ++i)
        if (!rs.isNullValue(kHashedColumns[i]))
            f[i] = rs.get(kHashedColumns[i]);
    return f;
}

std::string accountOf(int32_t level) {
    return level >= 0 && static_cast<std::size_t>(level) < kAccountNames.size()
               ? kAccountNames[static_cast<std::size_t>(level)]
               : "";
}

int64_t toInt64(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

AuditRow rowOf(const Recordset& rs) {
    AuditRow r;
    r.seq = toInt64(rs.get("Seq"));
    r.time = rs.get("LogTime");
    r.account = rs.get("Account");
    r.entry.userLevel = rs.getInt("UserLevel");
    r.entry.action = rs.get("Action");
    r.entry.pointId = rs.getInt("PointID");
    r.entry.saveTime = rs.get("SaveTime");
    r.entry.oldValue = rs.get("OldValue");
    r.entry.newValue = rs.get("NewValue");
    r.entry.rowCount = toInt64(rs.get("RowCount"));
    r.prevHash = rs.get("PrevHash");
    r.hash = rs.get("Hash");
    r.station = rs.get("Station");
    return r;
}

// The smallest seq the statement finds; nullopt for none, or when it cannot be read (`ok`).
std::optional<int64_t> firstSeqFrom(CAdoConnection& db, const char* sql,
                                    const std::vector<DbValue>& params, bool& ok) {
    const Recordset rs = db.Execute(sql, params);
    ok = !rs.isNull();
    if (!ok || rs.isEOF() || rs.isNullValue("First"))
        return std::nullopt;
    return toInt64(rs.get("First"));
}

std::optional<std::vector<AuditRow>> readRows(CAdoConnection& db, const std::string& from,
                                              const std::string& to) {
    Recordset rs = db.Execute(sql::kSelectAuditRowsInRange, {from, to});
    if (rs.isNull())
        return std::nullopt;
    std::vector<AuditRow> rows;
    rows.reserve(rs.rowCount());
    for (; !rs.isEOF(); rs.moveNext()) rows.push_back(rowOf(rs));
    return rows;
}

bool hasColumn(CAdoConnection& db, const char* probe, const char* column, bool& ok) {
    const Recordset rs = db.Execute(probe);
    ok = !rs.isNull();
    return ok && rs.hasColumn(column);
}

}  // namespace

std::string AuditHash(const AuditRow& row) {
    return hashOf(fieldsOf(row), row.station);
}

bool EnsureAuditSchema(CAdoConnection& db) {
    const auto missing = MissingTables(db, kAuditTable);
    bool readable = false;
    const bool marked = hasColumn(db, sql::kSelectTHDataColumns, "EntrySource", readable);
    if (!missing || !readable)
        return false;
    const bool created = missing->empty();
    const bool stationed =
        created && hasColumn(db, sql::kSelectAuditColumns, "Station", readable);
    if (!readable)
        return false;
    if (created && marked && stationed)
        return true;
    if (db.Execute(sql::kBegin).isNull())
        return false;
    const bool ok = (created || !db.Execute(sql::kCreateAuditLog).isNull()) &&
                    (marked || !db.Execute(sql::kAddEntrySourceColumn).isNull()) &&
                    (!created || stationed || !db.Execute(sql::kAddAuditStationColumn).isNull());
    if (!ok || db.Execute(sql::kCommit).isNull()) {
        db.Execute(sql::kRollback);
        return false;
    }
    return true;
}

bool AppendAudit(CAdoConnection& db, const AuditEntry& entry, std::time_t now) {
    if (!db.LockUntilTransactionEnds(kAppendLockKey))
        return false;
    const Recordset last = db.Execute(sql::kSelectLastAuditRow);
    if (last.isNull())
        return false;
    const int64_t lastSeq = last.isEOF() ? 0 : toInt64(last.get("Seq"));
    if (lastSeq == std::numeric_limits<int64_t>::max())
        return false;  // a number put there from outside; nothing can follow it
    AuditRow row;
    row.seq = lastSeq + 1;
    row.prevHash = last.isEOF() ? kNoPrevHash : last.get("Hash");
    row.time = SaveTimeText(now);
    row.account = accountOf(entry.userLevel);
    row.entry = entry;
    row.station = hostName();
    row.hash = AuditHash(row);
    if (row.hash.empty())
        return false;
    const Recordset r =
        db.Execute(sql::kInsertAuditRow,
                   {row.seq, row.time, std::int64_t{entry.userLevel}, row.account, entry.action,
                    std::int64_t{entry.pointId}, entry.saveTime, entry.oldValue, entry.newValue,
                    entry.rowCount, row.prevHash, row.hash, row.station});
    return !r.isNull() && r.recordsAffected() == 1;
}

bool AppendAudit(const AuditEntry& entry, std::time_t now) {
    DbSession s;
    if (!s.ok())
        return false;
    // The last row read and the new one written as one step, whoever else appends.
    if (s.db().Execute(sql::kBegin).isNull())
        return false;
    if (!AppendAudit(s.db(), entry, now) || s.db().Execute(sql::kCommit).isNull()) {
        s.db().Execute(sql::kRollback);
        return false;
    }
    return true;
}

bool AppendAuditAll(CAdoConnection& db, const std::vector<AuditEntry>& entries, std::time_t now) {
    if (entries.empty())
        return true;
    if (db.Execute(sql::kBegin).isNull())
        return false;
    for (const AuditEntry& e : entries) {
        if (!AppendAudit(db, e, now)) {
            db.Execute(sql::kRollback);
            return false;
        }
    }
    if (db.Execute(sql::kCommit).isNull()) {
        db.Execute(sql::kRollback);
        return false;
    }
    return true;
}

bool AppendAuditAll(const std::vector<AuditEntry>& entries, std::time_t now) {
    if (entries.empty())
        return true;
    DbSession s;
    return s.ok() && AppendAuditAll(s.db(), entries, now);
}

AuditCheck CheckAuditChain(CAdoConnection& db) {
    AuditCheck check;
    bool ok = true;
    const auto first = firstSeqFrom(db, sql::kSelectFirstAuditSeq, {}, ok);
    if (!ok)
        return {false, int64_t{1}};
    if (!first)
        return check;
    if (*first != 1)
        return {true, *first};

    int64_t expected = 1;
    std::string prevHash = kNoPrevHash;
    for (;;) {
        Recordset rs = db.Execute(sql::kSelectAuditSlice, {expected, expected + kSliceRows});
        if (rs.isNull())
            return {false, expected};
        if (rs.isEOF()) {
            // Past the last row, or a gap: a row after a gap is where the chain breaks.
            const auto next = firstSeqFrom(db, sql::kSelectFirstAuditSeqFrom, {expected}, ok);
            if (!ok)
                return {false, expected};
            if (next)
                check.brokenAt = *next;
            return check;
        }
        for (; !rs.isEOF(); rs.moveNext()) {
            const HashFields fields = storedFields(rs);
            const int64_t seq = toInt64(rs.get("Seq"));
            if (seq != expected || fields[10] != prevHash || rs.isNullValue("Hash") ||
                hashOf(fields, storedStation(rs)) != rs.get("Hash"))
                return {true, seq};
            prevHash = rs.get("Hash");
            ++expected;
        }
    }
}

std::optional<int64_t> FirstBrokenAuditRow(CAdoConnection& db) {
    return CheckAuditChain(db).brokenAt;
}

std::vector<AuditRow> ReadAuditRows(CAdoConnection& db, const std::string& from,
                                    const std::string& to) {
    return readRows(db, from, to).value_or(std::vector<AuditRow>{});
}

std::optional<std::vector<AuditRow>> LoadAuditRows(const std::string& from, const std::string& to) {
    DbSession s;
    if (!s.ok())
        return std::nullopt;
    return readRows(s.db(), from, to);
}

std::string AuditBrokenText(int64_t seq) {
    return "审计记录被篡改\n第" + std::to_string(seq) + "条";
}

std::vector<std::string> StartAuditTrail(int32_t userLevel, std::time_t now) {
    std::vector<std::string> texts;
    {
        DbSession s;
        if (!s.ok() || !EnsureAuditSchema(s.db())) {
            s.end();
            return {kAuditSchemaFailedText};
        }
        const AuditCheck check = CheckAuditChain(s.db());
        s.end();
        if (!check.readable)
            texts.emplace_back(kAuditUnreadableText);
        else if (check.brokenAt)
            texts.push_back(AuditBrokenText(*check.brokenAt));
    }
    AuditEntry start;
    start.userLevel = userLevel;
    start.action = audit::kProgramStart;
    if (!AppendAudit(start, now) && texts.empty())
        texts.emplace_back(kAuditSchemaFailedText);
    return texts;
}

}  // namespace vth
