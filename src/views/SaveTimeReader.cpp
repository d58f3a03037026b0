#include "views/SaveTimeReader.h"

#include "views/curve/CurveTime.h"

namespace vth {

namespace {

struct Fields {
    int year, month, day, hour, minute, second;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads 1..maxDigits digits at `pos`.
bool number(std::string_view s, std::size_t& pos, int maxDigits, int& out) {
    int n = 0;
    int digits = 0;
    while (pos < s.size() && isDigit(s[pos]) && digits < maxDigits) {
        n = n * 10 + (s[pos] - '0');
        ++pos;
        ++digits;
    }
    out = n;
    return digits > 0;
}

bool separator(std::string_view s, std::size_t& pos, std::string_view allowed) {
    if (pos >= s.size() || allowed.find(s[pos]) == std::string_view::npos)
        return false;
    ++pos;
    return true;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

std::optional<Fields> parse(std::string_view s) {
    Fields f{};
    std::size_t pos = 0;
    if (!number(s, pos, 4, f.year) || !separator(s, pos, "-/") || !number(s, pos, 2, f.month) ||
        !separator(s, pos, "-/") || !number(s, pos, 2, f.day) || !separator(s, pos, " T") ||
        !number(s, pos, 2, f.hour) || !separator(s, pos, ":") || !number(s, pos, 2, f.minute) ||
        !separator(s, pos, ":") || !number(s, pos, 2, f.second) || pos != s.size())
        return std::nullopt;
    if (f.year < 1970 || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > daysIn(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 59)
        return std::nullopt;
    return f;
}

}  // namespace

SaveTimeReader::SaveTimeReader() : m_epoch(RealtimeCurve::CurveEpoch()) {}

std::optional<int64_t> SaveTimeReader::curveSeconds(std::string_view text) {
    const std::optional<Fields> f = parse(text);
    if (!f)
        return std::nullopt;
    const int64_t key = ((int64_t{f->year} * 100 + f->month) * 100 + f->day) * 100 + f->hour;
    if (key != m_hourKey) {
        std::tm tm{};
        tm.tm_year = f->year - 1900;
        tm.tm_mon = f->month - 1;
        tm.tm_mday = f->day;
        tm.tm_hour = f->hour;
        tm.tm_isdst = -1;
        const std::time_t start = std::mktime(&tm);
        if (start == static_cast<std::time_t>(-1))
            return std::nullopt;
        m_hourKey = key;
        m_hourStart = start;
    }
    return static_cast<int64_t>(m_hourStart) + f->minute * 60 + f->second -
           static_cast<int64_t>(m_epoch);
}

}  // namespace vth
