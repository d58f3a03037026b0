#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace vth {

// Turns `SaveTime` texts, local time, into seconds from the curve epoch, fast enough for
// a million rows: the calendar conversion is made once per hour of the texts read and
// the minutes and seconds added to it. Accepts "YYYY-MM-DD HH:MM:SS" as stored, also
// with one-digit fields or "/" in the date; nullopt for anything else and for dates the
// calendar has not.
class SaveTimeReader {
public:
    SaveTimeReader();

    std::optional<int64_t> curveSeconds(std::string_view text);

private:
    std::time_t m_epoch;
    int64_t m_hourKey = -1;  // year, month, day and hour of m_hourStart
    std::time_t m_hourStart = 0;
};

}  // namespace vth
