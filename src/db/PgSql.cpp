#include "db/PgSql.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vth::pgsql {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           ::strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.front())) || s.front() == ';'))
        s.remove_prefix(1);
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == ';'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

bool IsServerUri(std::string_view name) {
    return startsWithNoCase(name, "postgresql://") || startsWithNoCase(name, "postgres://");
}

Translated TranslatePlaceholders(std::string_view sql) {
    Translated out;
    out.text.reserve(sql.size() + 16);
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside stays inside.
            std::size_t j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const std::size_t end = j < n ? j + 1 : n;
            out.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const std::size_t eol = sql.find('\n', i);
            const std::size_t end = eol == std::string_view::npos ? n : eol;
            out.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t close = sql.find("*/", i + 2);
            const std::size_t end = close == std::string_view::npos ? n : close + 2;
            out.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '?') {
            out.text += '$';
            out.text += std::to_string(++out.count);
            ++i;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

std::string WithoutPassword(std::string_view uri) {
    std::string out(uri);
    const std::size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const std::size_t start = scheme + 3;
        const std::size_t end = out.find_first_of("/?#", start);
        const std::size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
        if (at != std::string::npos && at >= start) {
            const std::size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at)
                out.erase(colon, at - colon);
        }
    }
    // "password=..." among the query parameters, wherever it stands.
    const std::size_t query = out.find('?');
    if (query == std::string::npos)
        return out;
    std::string kept;
    std::string_view rest = std::string_view(out).substr(query + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view param = rest.substr(0, amp);
        if (!startsWithNoCase(param, "password=")) {
            if (!kept.empty())
                kept += '&';
            kept.append(param);
        }
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    out.erase(query);
    if (!kept.empty())
        out += "?" + kept;
    return out;
}

std::string NumberTextLikeSqlite(const char* text) {
    // Read and written as strtod and "%.15g" do in the C locale, at a fraction of their
    // cost: a list of a million rows converts two values a row.
    const char* const last = text + std::strlen(text);
    double v = 0;
    const auto [end, ec] = std::from_chars(text, last, v);
    if (ec != std::errc() || end != last || !std::isfinite(v))
        return text;
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, written.ptr);
    if (s.find_first_of(".en") == std::string::npos)
        s += ".0";
    else if (const std::size_t e = s.find('e'); e != std::string::npos &&
                                               s.find('.') == std::string::npos)
        s.insert(e, ".0");
    return s;
}

namespace {

constexpr const char* kSchemaColumns[] = {
    "ID", "ID_Name", "WarnSwitch", "TempWarnUp", "TempWarnLow", "RHWarnUp", "RHWarnLow",
    "TempDValue", "RHDValue", "PlaneGraphNo", "PlaneGraphX", "PlaneGraphY", "NowSyncDataID",
    "SaveTime", "Temperature", "RH", "EntrySource", "Alarm_Event", "D_Value", "GraphName",
    "GraphFilePath", "UserID", "PasswordID", "Seq", "LogTime", "UserLevel", "Account",
    "Action", "PointID", "OldValue", "NewValue", "RowCount", "PrevHash", "Hash", "Station"};

bool identifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::string ColumnSpelling(std::string_view folded, std::string_view sql) {
    if (folded.empty())
        return std::string(folded);
    for (std::size_t pos = 0; pos + folded.size() <= sql.size(); ++pos) {
        if (::strncasecmp(sql.data() + pos, folded.data(), folded.size()) != 0)
            continue;
        const bool startsWord = pos == 0 || !identifierChar(sql[pos - 1]);
        const std::size_t end = pos + folded.size();
        const bool endsWord = end == sql.size() || !identifierChar(sql[end]);
        if (startsWord && endsWord)
            return std::string(sql.substr(pos, folded.size()));
    }
    for (const char* c : kSchemaColumns)
        if (std::string_view(c).size() == folded.size() &&
            ::strncasecmp(c, folded.data(), folded.size()) == 0)
            return c;
    return std::string(folded);
}

Rewrite RewriteOf(std::string_view sql) {
    const std::string_view s = trimmed(sql);
    const auto is = [&](std::string_view word) {
        return s.size() == word.size() && startsWithNoCase(s, word);
    };
    if (is("BEGIN IMMEDIATE") || is("BEGIN"))
        return Rewrite::Begin;
    if (startsWithNoCase(s, "PRAGMA"))
        return Rewrite::Skip;
    return Rewrite::AsIs;
}

}  // namespace vth::pgsql
