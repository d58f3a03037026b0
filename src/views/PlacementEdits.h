#pragma once

#include <string>

namespace vth::PlaneGraph {

// The three edits of the plan point manager as typed.
struct PlacementEdits {
    std::string plan;
    std::string x;
    std::string y;
};

enum class PlacementField { None, Plan, X, Y };

// The edits as numbers, or the first refused field and what the operator is told.
struct PlacementParse {
    int plan = 0;
    int x = -1;
    int y = -1;
    PlacementField badField = PlacementField::None;
    std::string message;
    bool ok() const { return badField == PlacementField::None; }
};

// Whole numbers only (blanks around them and a leading '+' allowed): the plan 0 (not
// placed) … planCount, the positions −1 (not placed) or more. Nothing else reaches the
// database, where text in a number column would place a point nowhere.
PlacementParse ParsePlacementEdits(const PlacementEdits& edits, int planCount);

}  // namespace vth::PlaneGraph
