#pragma once

#include <string>

namespace vth::PlaneGraph {

// A row of PlaneGraph: the plan number and what it shows.
struct PlanRow {
    int id = 0;
    std::string name;
    std::string path;
    bool operator==(const PlanRow&) const = default;
};

// Where a Monitor_ID row places its point; `name` only where the query reads it.
struct PlacementRow {
    int id = 0;
    std::string name;
    int plan = 0;
    int x = -1;
    int y = -1;
    bool operator==(const PlacementRow&) const = default;
};

}  // namespace vth::PlaneGraph
