// The plan point manager's three edits are whole numbers in range before anything is
// stored.
#include "views/PlacementEdits.h"

#include <gtest/gtest.h>

using namespace vth::PlaneGraph;

TEST(PlacementEdits, AcceptedInputs) {
    struct Case {
        PlacementEdits edits;
        int planCount;
        int plan, x, y;
    };
    const Case cases[] = {
        {{"1", "200", "150"}, 3, 1, 200, 150},
        {{"3", "0", "0"}, 3, 3, 0, 0},
        {{"0", "-1", "-1"}, 3, 0, -1, -1},  // not placed
        {{" 2 ", "+15", "\t7"}, 2, 2, 15, 7},
        {{"0", "5", "5"}, 0, 0, 5, 5},  // no plans: only "not placed"
        {{"1", "2147483647", "1"}, 1, 1, 2147483647, 1},
    };
    for (const Case& c : cases) {
        const PlacementParse r = ParsePlacementEdits(c.edits, c.planCount);
        ASSERT_TRUE(r.ok()) << c.edits.plan << " " << c.edits.x << " " << c.edits.y << ": "
                            << r.message;
        EXPECT_EQ(r.plan, c.plan);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
    }
}

TEST(PlacementEdits, RefusedInputsNameTheFirstBadField) {
    const std::string planText = "所在平面图必须是0到3之间的整数！";
    const std::string xText = "水平位置必须是不小于-1的整数！";
    const std::string yText = "垂直位置必须是不小于-1的整数！";
    struct Case {
        PlacementEdits edits;
        PlacementField field;
        const std::string* message;
    };
    const Case cases[] = {
        {{"", "1", "1"}, PlacementField::Plan, &planText},
        {{"4", "1", "1"}, PlacementField::Plan, &planText},  // beyond the plans
        {{"-1", "1", "1"}, PlacementField::Plan, &planText},
        {{"1.5", "1", "1"}, PlacementField::Plan, &planText},
        {{"1 OR 1=1", "1", "1"}, PlacementField::Plan, &planText},
        {{"1", "-2", "1"}, PlacementField::X, &xText},
        {{"1", "1e3", "1"}, PlacementField::X, &xText},
        {{"1", "2147483648", "1"}, PlacementField::X, &xText},  // no int
        {{"1", "++1", "1"}, PlacementField::X, &xText},
        {{"1", "1", ""}, PlacementField::Y, &yText},
        {{"1", "1", "0x10"}, PlacementField::Y, &yText},
        {{"1", "1", "1,2"}, PlacementField::Y, &yText},
        {{"x", "x", "x"}, PlacementField::Plan, &planText},  // the first one is named
    };
    for (const Case& c : cases) {
        const PlacementParse r = ParsePlacementEdits(c.edits, 3);
        EXPECT_FALSE(r.ok()) << c.edits.plan << " " << c.edits.x << " " << c.edits.y;
        EXPECT_EQ(r.badField, c.field) << c.edits.plan << " " << c.edits.x << " " << c.edits.y;
        EXPECT_EQ(r.message, *c.message);
    }
}
