#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <variant>

namespace vth {

// A value bound to a `?` of a statement: NULL, integer, number or text.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// The number a "%.1f" field would have written: rounded to one decimal the way printf
// rounds, so rows stored from bound values read back as they did from formatted text.
double OneDecimal(double value);

// `SaveTime` text of a local time: "YYYY-MM-DD HH:MM:SS". Stored as is and bound in
// place of the "#...#" date literals, so text order is time order.
std::string SaveTimeText(std::time_t t);

}  // namespace vth
