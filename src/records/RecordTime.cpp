#include "records/RecordTime.h"

#include <cstdio>

namespace vth {

namespace {

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

// Reads up to `maxDigits` digits (at least one) from text at pos.
bool readNumber(std::string_view text, std::size_t& pos, int maxDigits, int& out) {
    int n = 0;
    int digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        n = n * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    out = n;
    return digits > 0;
}

bool expect(std::string_view text, std::size_t& pos, std::string_view allowed) {
    if (pos >= text.size() || allowed.find(text[pos]) == std::string_view::npos)
        return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<RecordTime> ParseSaveTime(std::string_view text) {
    std::size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readNumber(text, pos, 4, y) || !expect(text, pos, "-/") ||
        !readNumber(text, pos, 2, mo) || !expect(text, pos, "-/") || !readNumber(text, pos, 2, d))
        return std::nullopt;
    if (pos < text.size()) {
        if (!expect(text, pos, " T") || !readNumber(text, pos, 2, h) || !expect(text, pos, ":") ||
            !readNumber(text, pos, 2, mi))
            return std::nullopt;
        if (pos < text.size() && (!expect(text, pos, ":") || !readNumber(text, pos, 2, s)))
            return std::nullopt;
        if (pos != text.size())
            return std::nullopt;
    }
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 ||
        s > 59)
        return std::nullopt;
    return RecordTime{static_cast<uint16_t>(y), static_cast<uint8_t>(mo),
                      static_cast<uint8_t>(d),  static_cast<uint8_t>(h),
                      static_cast<uint8_t>(mi), static_cast<uint8_t>(s)};
}

std::string DateText(const RecordTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", unsigned{t.year}, unsigned{t.month},
                  unsigned{t.day});
    return buf;
}

std::string TimeText(const RecordTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second});
    return buf;
}

std::string SaveTimeOf(const RecordTime& t) {
    return DateText(t) + " " + TimeText(t);
}

}  // namespace vth
