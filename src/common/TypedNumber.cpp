#include "common/TypedNumber.h"

namespace vth {

bool isTypedNumber(std::string_view text) {
    int points = 0;
    int minus = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (c == '-')
            ++minus;
        else if (c < '0' || c > '9')
            return false;
    }
    if (points > 1 || minus > 1)
        return false;
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return text.find('-') == std::string_view::npos &&
           text.find_first_of("0123456789") != std::string_view::npos;
}

}  // namespace vth
