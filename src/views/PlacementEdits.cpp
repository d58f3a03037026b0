#include "views/PlacementEdits.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace vth::PlaneGraph {

namespace {

std::optional<int> parseInt(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-')
        s.remove_prefix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

PlacementParse refuse(PlacementField field, std::string message) {
    PlacementParse r;
    r.badField = field;
    r.message = std::move(message);
    return r;
}

}  // namespace

PlacementParse ParsePlacementEdits(const PlacementEdits& edits, int planCount) {
    PlacementParse r;
    const auto plan = parseInt(edits.plan);
    if (!plan || *plan < 0 || *plan > planCount)
        return refuse(PlacementField::Plan,
                      "所在平面图必须是0到" + std::to_string(planCount) + "之间的整数！");
    const auto x = parseInt(edits.x);
    if (!x || *x < -1)
        return refuse(PlacementField::X, "水平位置必须是不小于-1的整数！");
    const auto y = parseInt(edits.y);
    if (!y || *y < -1)
        return refuse(PlacementField::Y, "垂直位置必须是不小于-1的整数！");
    r.plan = *plan;
    r.x = *x;
    r.y = *y;
    return r;
}

}  // namespace vth::PlaneGraph
