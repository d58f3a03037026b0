// What deleting a plan asks of the database, before any database is involved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/DbStatements.h"
#include "views/PlanStore.h"

using namespace vth;
using namespace vth::PlaneGraph;

namespace {

const std::vector<PlanRow> kThree = {{1, "一楼", "a.bmp"}, {2, "二'楼", "b.png"}, {3, "三楼", "c.jpg"}};

std::string show(const PlanStatement& st) {
    std::string s = st.sql;
    for (const DbValue& v : st.params) {
        s += " | ";
        if (auto i = std::get_if<std::int64_t>(&v))
            s += std::to_string(*i);
        else if (auto t = std::get_if<std::string>(&v))
            s += *t;
        else
            s += "?";
    }
    return s;
}

}  // namespace

TEST(PlanDeleteStatements, PlansLeftAreNumberedFromOne) {
    struct Case {
        int slot;
        std::vector<PlanRow> left;
    };
    const Case cases[] = {
        {0, {{1, "二'楼", "b.png"}, {2, "三楼", "c.jpg"}}},
        {1, {{1, "一楼", "a.bmp"}, {2, "三楼", "c.jpg"}}},
        {2, {{1, "一楼", "a.bmp"}, {2, "二'楼", "b.png"}}},
        {3, kThree},  // no such slot: nothing goes
    };
    for (const Case& c : cases) EXPECT_EQ(PlansAfterRemoval(kThree, c.slot), c.left) << c.slot;
    EXPECT_TRUE(PlansAfterRemoval({{1, "only", "x.bmp"}}, 0).empty());
}

TEST(PlanDeleteStatements, TheSecondOfThree) {
    std::vector<std::string> got;
    for (const PlanStatement& st : PlanDeleteStatements(kThree, 1)) got.push_back(show(st));
    const std::vector<std::string> want = {
        "DELETE FROM PlaneGraph",
        "insert into PlaneGraph (ID,GraphName,GraphFilePath) VALUES (?,?,?) | 1 | 一楼 | a.bmp",
        "insert into PlaneGraph (ID,GraphName,GraphFilePath) VALUES (?,?,?) | 2 | 三楼 | c.jpg",
        "UPDATE Monitor_ID SET PlaneGraphNo=0,PlaneGraphX=-1,PlaneGraphY=-1 WHERE PlaneGraphNo= ? "
        "| 2",
        "UPDATE Monitor_ID SET PlaneGraphNo=? WHERE PlaneGraphNo= ? | 1 | 2",
        "UPDATE Monitor_ID SET PlaneGraphNo=? WHERE PlaneGraphNo= ? | 2 | 3",
    };
    EXPECT_EQ(got, want);
}

TEST(PlanDeleteStatements, NothingForASlotNotInUse) {
    EXPECT_TRUE(PlanDeleteStatements(kThree, 3).empty());
    EXPECT_TRUE(PlanDeleteStatements(kThree, -1).empty());
    EXPECT_TRUE(PlanDeleteStatements({}, 0).empty());
}
