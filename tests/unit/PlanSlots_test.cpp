// The plan slots of the plan view: loading, adding, renaming, removing and clearing
// plans, the point lists, which picture a plan shows and the menu's steps.
#include "views/PlanSlots.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace vth;
using namespace vth::PlaneGraph;

namespace {

std::vector<PlanRow> rowsOf(const PlanSlots& s) {
    return s.Rows();
}

PlanSlots threePlans() {
    PlanSlots s;
    s.SetPlan(0, "一楼", "a.bmp");
    s.SetPlan(1, "二楼", "b.png");
    s.SetPlan(2, "三楼", "c.jpg");
    s.SetPlanCount(3);
    return s;
}

}  // namespace

TEST(PlanSlots, LoadingNumbersEachSlotByItsPosition) {
    PlanSlots s = threePlans();
    EXPECT_EQ(rowsOf(s), (std::vector<PlanRow>{{1, "一楼", "a.bmp"}, {2, "二楼", "b.png"},
                                               {3, "三楼", "c.jpg"}}));
    EXPECT_FALSE(s.SetPlan(255, "x", "y"));
    EXPECT_FALSE(s.SetPlan(-1, "x", "y"));
    EXPECT_EQ(s.PlanNo(255), 0);
    EXPECT_EQ(s.PlanName(-1), "");
}

TEST(PlanSlots, AppendFillsTheNextSlotUntilAllAreTaken) {
    PlanSlots s = threePlans();
    ASSERT_TRUE(s.AppendPlan(4, "四楼", "d.bmp"));
    EXPECT_EQ(s.PlanCount(), 4);
    EXPECT_EQ(s.PlanNo(3), 4);
    EXPECT_EQ(s.PlanName(3), "四楼");

    PlanSlots full;
    for (int n = 1; n <= kMaxPlans; ++n)
        ASSERT_TRUE(full.AppendPlan(n, "p" + std::to_string(n), "f.bmp")) << n;
    EXPECT_FALSE(full.AppendPlan(256, "one too many", "g.bmp"));
    EXPECT_EQ(full.PlanCount(), kMaxPlans);
    EXPECT_EQ(full.PlanName(kMaxPlans - 1), "p255");
}

TEST(PlanSlots, UpdateKeepsTheNumber) {
    PlanSlots s = threePlans();
    ASSERT_TRUE(s.UpdatePlan(1, "二楼'东\"", "新/b.bmp"));
    EXPECT_EQ(s.PlanNo(1), 2);
    EXPECT_EQ(s.PlanName(1), "二楼'东\"");
    EXPECT_EQ(s.PlanFilePath(1), "新/b.bmp");
}

TEST(PlanSlots, RemoveMovesTheLaterPlansDownAndFreesTheLastSlot) {
    struct Case {
        int slot;
        std::vector<PlanRow> left;
    };
    const Case cases[] = {
        {0, {{1, "二楼", "b.png"}, {2, "三楼", "c.jpg"}}},
        {1, {{1, "一楼", "a.bmp"}, {2, "三楼", "c.jpg"}}},
        {2, {{1, "一楼", "a.bmp"}, {2, "二楼", "b.png"}}},
    };
    for (const Case& c : cases) {
        PlanSlots s = threePlans();
        ASSERT_TRUE(s.RemovePlan(c.slot)) << c.slot;
        EXPECT_EQ(rowsOf(s), c.left) << c.slot;
        EXPECT_EQ(s.PlanNo(2), 0) << c.slot;
        EXPECT_EQ(s.PlanName(2), "") << c.slot;
        EXPECT_EQ(s.PlanFilePath(2), "") << c.slot;
    }
    PlanSlots s = threePlans();
    EXPECT_FALSE(s.RemovePlan(3));  // not in use
    EXPECT_FALSE(s.RemovePlan(-1));
    EXPECT_EQ(s.PlanCount(), 3);
}

TEST(PlanSlots, ClearFreesEveryUsedSlot) {
    PlanSlots s = threePlans();
    s.ClearPlans();
    EXPECT_EQ(s.PlanCount(), 0);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(s.PlanNo(slot), 0);
        EXPECT_EQ(s.PlanName(slot), "");
        EXPECT_EQ(s.PlanFilePath(slot), "");
    }
}

TEST(PlanSlots, ClearPointsEmptiesSlotsBeyondThePlansInUse) {
    PointTable table;
    PlanSlots s = threePlans();
    s.AddPointToPlan(0, &table[0]);
    // A point on a plan that no longer exists, as after the plans were cleared.
    s.AddPointToPlan(200, &table[1]);
    s.AddPointToPlan(254, &table[2]);
    s.ClearPoints();
    for (int slot : {0, 200, 254}) EXPECT_EQ(s.Plan(slot).PointCount(), 0) << slot;

    // Reloading again and again never overflows a list.
    for (int round = 0; round < 300; ++round) {
        s.ClearPoints();
        ASSERT_TRUE(s.AddPointToPlan(200, &table[1]));
    }
    EXPECT_EQ(s.Plan(200).PointCount(), 1);
}

TEST(PlanSlots, APointListHoldsAtMostEveryPointOnce) {
    PointTable table;
    PlanSlots s;
    for (std::size_t i = 0; i < kMaxPoints; ++i) ASSERT_TRUE(s.AddPointToPlan(0, &table[i]));
    EXPECT_FALSE(s.AddPointToPlan(0, &table[0]));
    EXPECT_EQ(s.Plan(0).PointCount(), kMaxPoints);
    EXPECT_FALSE(s.AddPointToPlan(255, &table[0]));
    EXPECT_FALSE(s.AddPointToPlan(0, nullptr));
}

TEST(PlanSlots, ShowPlanChoosesThePictureAndTheWarning) {
    PlanSlots s = threePlans();
    s.UpdatePlan(0, "一楼", ".\\plans\\a.bmp");
    std::set<std::string> present = {"./plans/a.bmp", "c.jpg"};
    std::vector<std::string> asked;
    const FileExists exists = [&](const std::string& p) {
        asked.push_back(p);
        return present.count(p) > 0;
    };
    struct Case {
        int plan;
        const char* picture;
        std::string message;
    };
    const Case cases[] = {
        {0, kWhiteBitmapPath, ""},
        {1, "./plans/a.bmp", ""},  // a Windows path, opened the local way
        {2, kWhiteBitmapPath, "第2张平面图文件不存在!将采用默认白色背景图!\r\n请检查文件路径!"},
        {3, "c.jpg", ""},
        {4, kWhiteBitmapPath, MissingPictureText(4)},  // beyond the plans: no file at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.ShowPlan(c.plan, exists), c.picture) << c.plan;
        EXPECT_EQ(s.CurrentPlan(), c.plan);
        EXPECT_EQ(s.Message(), c.message) << c.plan;
    }
    // No plan shown asks for no file.
    asked.clear();
    s.ShowPlan(0, exists);
    EXPECT_TRUE(asked.empty());
}

TEST(PlanSlots, AnUnreadablePictureIsNamedOnlyWhileAPlanIsShown) {
    PlanSlots s = threePlans();
    const FileExists all = [](const std::string&) { return true; };
    s.ShowPlan(2, all);
    s.NoteUnreadablePicture();
    EXPECT_EQ(s.Message(), UnreadablePictureText(2));
    EXPECT_NE(s.Message(), MissingPictureText(2));
    s.ShowPlan(2, all);  // shown again: judged again
    EXPECT_EQ(s.Message(), "");
    s.ShowPlan(0, all);
    s.NoteUnreadablePicture();
    EXPECT_EQ(s.Message(), "");
}

TEST(PlanSlots, PictureFileExistsWantsARegularFile) {
    EXPECT_FALSE(PictureFileExists(""));
    EXPECT_FALSE(PictureFileExists("/nonexistent/plan.bmp"));
    EXPECT_FALSE(PictureFileExists("/tmp"));  // a folder is no picture
}

TEST(PlanSlots, TheShownPointsAreThoseOfTheShownPlan) {
    PointTable table;
    PlanSlots s = threePlans();
    s.AddPointToPlan(0, &table[4]);
    s.AddPointToPlan(1, &table[5]);
    s.AddPointToPlan(1, &table[6]);
    const FileExists all = [](const std::string&) { return true; };

    s.ShowPlan(0, all);
    EXPECT_TRUE(s.ShownPoints().empty());
    EXPECT_FALSE(s.ShowsPoint(&table[4]));

    s.ShowPlan(2, all);
    ASSERT_EQ(s.ShownPoints().size(), 2u);
    EXPECT_EQ(s.ShownPoints()[0], &table[5]);
    EXPECT_TRUE(s.ShowsPoint(&table[6]));
    EXPECT_FALSE(s.ShowsPoint(&table[4]));
}

TEST(PlanSlots, PlacementsFillTheirPlansAndMirrorIntoTheRecords) {
    PointTable table;
    table[2].PlaneGraphNo = 3;  // stale: the row now says the point is not placed
    table[2].PlaneGraphX = 7;
    PlanSlots s = threePlans();
    const std::vector<PlacementRow> rows = {
        {1, "", 1, 200, 150}, {2, "", 2, 10, 20}, {3, "", 0, -1, -1},
        {4, "", 1, 5, 6},     {0, "", 1, 1, 1},   {256, "", 1, 1, 1},  // no such points
        {5, "", 300, 9, 9},   // no such plan
    };
    ApplyPlacements(s, table, rows);
    ASSERT_EQ(s.Plan(0).PointCount(), 2);
    EXPECT_EQ(s.Plan(0).Points()[0], &table[0]);
    EXPECT_EQ(s.Plan(0).Points()[1], &table[3]);
    ASSERT_EQ(s.Plan(1).PointCount(), 1);
    EXPECT_EQ(s.Plan(1).Points()[0], &table[1]);
    EXPECT_EQ(table[0].PlaneGraphNo, 1);
    EXPECT_EQ(table[0].PlaneGraphX, 200);
    EXPECT_EQ(table[0].PlaneGraphY, 150);
    EXPECT_EQ(table[2].PlaneGraphNo, 0);
    EXPECT_EQ(table[2].PlaneGraphX, -1);
    EXPECT_EQ(table[4].PlaneGraphNo, 0);
    for (int slot = 2; slot < kMaxPlans; ++slot) ASSERT_EQ(s.Plan(slot).PointCount(), 0) << slot;
}

TEST(PlanSlots, MenuStepsStopAtTheEnds) {
    struct Case {
        int current, count;
        bool next;
        int plan;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, false, 0, kFirstPlanText}, {0, 0, true, 0, kLastPlanText},
        {1, 3, false, 1, kFirstPlanText}, {2, 3, false, 1, ""},
        {3, 3, false, 2, ""},             {1, 3, true, 2, ""},
        {3, 3, true, 3, kLastPlanText},   {0, 3, true, 1, ""},  // none shown: next is plan 1
        {5, 3, true, 5, ""},  // beyond the count: neither a step nor a notice
    };
    for (const Case& c : cases) {
        const PlanStep step = c.next ? NextPlan(c.current, c.count) : PrevPlan(c.current);
        EXPECT_EQ(step.plan, c.plan) << c.current << (c.next ? " next" : " prev");
        EXPECT_EQ(step.message, c.message) << c.current << (c.next ? " next" : " prev");
    }
}

TEST(PlanSlots, PlanShownAfterPlanManagement) {
    struct Case {
        bool accepted;
        int count, current, shown;
    };
    const Case cases[] = {
        {true, 0, 0, 0},  {false, 0, 2, 0},  // no plans: none
        {true, 3, 0, 1},  {false, 3, 0, 0},  // none shown: "确定" shows plan 1, "取消" none
        {true, 3, 2, 2},  {false, 3, 2, 2},  //
        {true, 2, 3, 1},  {false, 2, 3, 1},  // the shown plan was deleted
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanAfterManage(c.accepted, c.count, c.current), c.shown)
            << c.accepted << " " << c.count << " " << c.current;
}
