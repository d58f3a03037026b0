#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vth {

// A `SaveTime` as a list row keeps it: the local date and time fields, packed. Fields in
// order of weight, so the comparison is the time order. Year 0 means "not a time".
struct RecordTime {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;

    bool valid() const { return year != 0; }
    auto operator<=>(const RecordTime&) const = default;
};

// "YYYY-MM-DD HH:MM:SS" as stored; also one-digit fields, "/" between the date's fields,
// a "T" before the time, and a date alone (midnight). Nullopt for anything else and for
// dates the calendar has not.
std::optional<RecordTime> ParseSaveTime(std::string_view text);

std::string DateText(const RecordTime& t);      // "%Y-%m-%d"
std::string TimeText(const RecordTime& t);      // "%H:%M:%S"
std::string SaveTimeOf(const RecordTime& t);    // "%Y-%m-%d %H:%M:%S"

}  // namespace vth
