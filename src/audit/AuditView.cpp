#include "audit/AuditView.h"

#include <cstdio>
#include <ctime>

#include "common/Gbk.h"

namespace vth {

namespace {

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return s;
}

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Whole text at once; only when that fails, character by character.
std::string toGbk(const std::string& utf8) {
    if (auto whole = utf8ToGbk(utf8))
        return *whole;
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = utf8Length(static_cast<unsigned char>(utf8[i]));
        const auto one = utf8ToGbk(std::string_view(utf8).substr(i, n));
        out += one ? *one : std::string("?");
        i += n;
    }
    return out;
}

}  // namespace

std::string AuditCell(const AuditRow& r, std::size_t column) {
    switch (column) {
        case 0:
            return std::to_string(r.seq);
        case 1:
            return oneLine(r.time);
        case 2:
            return oneLine(r.account);
        case 3:
            return oneLine(r.station);
        case 4:
            return oneLine(r.entry.action);
        case 5:
            return r.entry.pointId == 0 ? std::string() : std::to_string(r.entry.pointId);
        case 6:
            return oneLine(r.entry.saveTime);
        case 7:
            return oneLine(r.entry.oldValue);
        case 8:
            return oneLine(r.entry.newValue);
        case 9:
            return std::to_string(r.entry.rowCount);
        case 10:
            return oneLine(r.hash);
        default:
            return {};
    }
}

std::array<std::string, kAuditColumnCount> AuditRowCells(const AuditRow& r) {
    std::array<std::string, kAuditColumnCount> cells;
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = AuditCell(r, c);
    return cells;
}

AuditRange DefaultAuditRange(std::time_t now) {
    std::tm day{};
    localtime_r(&now, &day);
    auto text = [](std::tm t) {
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &t);
        return std::string(buf);
    };
    std::tm last = day;
    last.tm_hour = 23;
    last.tm_min = 59;
    last.tm_sec = 59;
    std::tm first = day;
    first.tm_mday -= 30;
    first.tm_hour = first.tm_min = first.tm_sec = 0;
    first.tm_isdst = -1;
    std::mktime(&first);  // normalises the day back across months and years
    return {text(first), text(last)};
}

std::string CheckAuditRange(const AuditRange& range) {
    return range.from > range.to ? kAuditRangeOrderText : std::string();
}

std::string AuditExportText(const std::vector<AuditRow>& rows) {
    std::string text;
    auto line = [&text](const auto& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i)
                text += '\t';
            text += cells[i];
        }
        text += "\r\n";
    };
    line(kAuditColumnTitles);
    for (const AuditRow& r : rows) line(AuditRowCells(r));
    return text;
}

bool WriteAuditExport(const std::string& path, const std::vector<AuditRow>& rows) {
    const std::string bytes = toGbk(AuditExportText(rows));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace vth
