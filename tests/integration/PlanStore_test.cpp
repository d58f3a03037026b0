// The floor plans' database actions on a real database file: names and paths stored as
// typed, the renumbering of a plan delete done whole or not at all, and the audit rows.
#include "views/PlanStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbHandleKeeper.h"
#include "db/MainConnection.h"
#include "support/PlanRowsFixture.h"
#include "support/RecordRowsFixture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;
using namespace vth::PlaneGraph;

namespace {

constexpr std::time_t kNow = 1462070000;  // 2016-05-01, local
const PlanAuditBy kBy{1, kNow};

const std::vector<PlanRow> kThree = {{1, "一楼", "plans/a.bmp"},
                                     {2, "二楼", "plans/b.png"},
                                     {3, "三楼", "plans/c.jpg"}};

class PlanStoreDb : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        seed();
    }
    // Three plans; point 1 on plan 1, point 2 on plan 2, points 3 and 4 on plan 3. The
    // audit rows counted from here on.
    void seed() {
        test::placePoint(1, 0, -1, -1);
        test::placePoint(2, 0, -1, -1);
        test::placePoint(3, 0, -1, -1);
        test::placePoint(4, 0, -1, -1);
        test::seedPlans({{1, "一楼", "plans/a.bmp"}, {2, "二楼", "plans/b.png"},
                         {3, "三楼", "plans/c.jpg"}});
        test::placePoint(1, 1, 10, 11);
        test::placePoint(2, 2, 20, 21);
        test::placePoint(3, 3, 30, 31);
        test::placePoint(4, 3, 40, 41);
        m_auditBefore = test::auditRows().size();
    }
    void TearDown() override {
        MainConnection().Close();
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    std::vector<AuditRow> newAuditRows() {
        auto rows = test::auditRows();
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(m_auditBefore));
        return rows;
    }

    test::TempDir dir{true};
    std::size_t m_auditBefore = 0;
};

}  // namespace

TEST_F(PlanStoreDb, ReadsPlansAndPlacements) {
    const PlanRowsRead plans = ReadPlans();
    ASSERT_EQ(plans.outcome, PlanDbOutcome::Done);
    EXPECT_EQ(plans.rows, kThree);

    const PlacementsRead all = ReadPlacements();
    ASSERT_EQ(all.outcome, PlanDbOutcome::Done);
    ASSERT_EQ(all.rows.size(), 255u);
    EXPECT_EQ(all.rows[0], (PlacementRow{1, "", 1, 10, 11}));
    EXPECT_EQ(all.rows[4], (PlacementRow{5, "", 0, -1, -1}));

    const PlacementsRead placed = ReadPlacedPoints();
    ASSERT_EQ(placed.outcome, PlanDbOutcome::Done);
    EXPECT_EQ(placed.rows, (std::vector<PlacementRow>{{1, "监测点1", 1, 10, 11},
                                                      {2, "监测点2", 2, 20, 21},
                                                      {3, "监测点3", 3, 30, 31},
                                                      {4, "监测点4", 3, 40, 41}}));
}

TEST_F(PlanStoreDb, NamesAndPathsAreStoredExactlyAsTyped) {
    const std::vector<PlanRow> typed = {
        {4, "O'Brien's \"东\" 楼", "C:\\plans\\it's.bmp"},
        {5, "'); DROP TABLE PlaneGraph; --", "./a'b\"c.png"},
        {6, "  两头空格  ", "%s %d ?"},
    };
    for (const PlanRow& p : typed) ASSERT_EQ(InsertPlan(p, kBy), PlanDbOutcome::Done) << p.name;
    const PlanRowsRead back = ReadPlans();
    ASSERT_EQ(back.outcome, PlanDbOutcome::Done);
    ASSERT_EQ(back.rows.size(), 6u);
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(back.rows[3 + i], typed[i]);

    ASSERT_EQ(UpdatePlan(kThree[1], {2, "二楼 \"新\"'s", "D:\\x'y.jpg"}, kBy), PlanDbOutcome::Done);
    EXPECT_EQ(test::planTable()[1], "2|二楼 \"新\"'s|D:\\x'y.jpg");

    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 4u);
    EXPECT_EQ(audit[0].entry.action, audit::kPlanChange);
    EXPECT_EQ(audit[0].entry.oldValue, "");
    EXPECT_EQ(audit[0].entry.newValue, "4,O'Brien's \"东\" 楼,C:\\plans\\it's.bmp");
    EXPECT_EQ(audit[0].entry.userLevel, 1);
    EXPECT_EQ(audit[3].entry.oldValue, "2,二楼,plans/b.png");
    EXPECT_EQ(audit[3].entry.newValue, "2,二楼 \"新\"'s,D:\\x'y.jpg");
}

TEST_F(PlanStoreDb, UpdatingAPlanThatIsNotStoredIsAFailure) {
    EXPECT_EQ(UpdatePlan({9, "x", "y"}, {9, "新", "z"}, kBy), PlanDbOutcome::Failed);
    EXPECT_EQ(test::planTable().size(), 3u);
    EXPECT_TRUE(newAuditRows().empty());
}

TEST_F(PlanStoreDb, DeletingAPlanRenumbersThePlansAndTheirPoints) {
    struct Case {
        int slot;
        std::vector<std::string> plans;
        std::vector<std::string> placed;
        std::vector<int> unplaced;  // the deleted plan's points
    };
    const Case cases[] = {
        {0,
         {"1|二楼|plans/b.png", "2|三楼|plans/c.jpg"},
         {"2:1,20,21", "3:2,30,31", "4:2,40,41"},
         {1}},
        {1,
         {"1|一楼|plans/a.bmp", "2|三楼|plans/c.jpg"},
         {"1:1,10,11", "3:2,30,31", "4:2,40,41"},
         {2}},
        {2, {"1|一楼|plans/a.bmp", "2|二楼|plans/b.png"}, {"1:1,10,11", "2:2,20,21"}, {3, 4}},
    };
    for (const Case& c : cases) {
        seed();
        ASSERT_EQ(DeletePlan(kThree, c.slot, kBy), PlanDbOutcome::Done) << c.slot;
        EXPECT_EQ(test::planTable(), c.plans) << c.slot;
        EXPECT_EQ(test::placedPoints(), c.placed) << c.slot;
        for (int id : c.unplaced) EXPECT_EQ(test::placementOf(id), "0,-1,-1") << c.slot;
        const auto audit = newAuditRows();
        ASSERT_EQ(audit.size(), 1u) << c.slot;
        EXPECT_EQ(audit[0].entry.action, audit::kPlanChange);
        EXPECT_EQ(audit[0].entry.oldValue, PlanAuditText(kThree[static_cast<std::size_t>(c.slot)]));
        EXPECT_EQ(audit[0].entry.newValue, "");
    }
}

TEST_F(PlanStoreDb, ADeleteThatFailsAnywhereLeavesEverythingAsItWas) {
    // Each trigger refuses one step of the delete; the steps before it ran already.
    const char* triggers[] = {
        // the last renumbering step, after the delete, the re-inserts and the unplacing
        "CREATE TRIGGER refuse BEFORE UPDATE OF PlaneGraphNo ON Monitor_ID "
        "WHEN OLD.PlaneGraphNo = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END",
        // the re-insert of the second plan left
        "CREATE TRIGGER refuse BEFORE INSERT ON PlaneGraph WHEN NEW.ID = 2 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END",
        // the audit row, after every change
        "CREATE TRIGGER refuse BEFORE INSERT ON Audit_Log BEGIN SELECT RAISE(ABORT, 'refused'); END",
    };
    const auto plans = test::planTable();
    const auto placed = test::placedPoints();
    for (const char* trigger : triggers) {
        ASSERT_TRUE(test::execOn("./THDataBase.mdb", trigger));
        EXPECT_EQ(DeletePlan(kThree, 1, kBy), PlanDbOutcome::Failed) << trigger;
        EXPECT_EQ(test::planTable(), plans) << trigger;
        EXPECT_EQ(test::placedPoints(), placed) << trigger;
        EXPECT_TRUE(newAuditRows().empty()) << trigger;
        ASSERT_TRUE(test::execOn("./THDataBase.mdb", "DROP TRIGGER refuse"));
    }
}

TEST_F(PlanStoreDb, ClearingPlansLeavesThePlacements) {
    const auto placed = test::placedPoints();
    ASSERT_EQ(DeleteAllPlans(kBy), PlanDbOutcome::Done);
    EXPECT_TRUE(test::planTable().empty());
    EXPECT_EQ(test::placedPoints(), placed);
    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].entry.oldValue,
              "1,一楼,plans/a.bmp;2,二楼,plans/b.png;3,三楼,plans/c.jpg");
    EXPECT_EQ(audit[0].entry.rowCount, 3);
}

TEST_F(PlanStoreDb, PlacingByNameMovesEveryPointOfThatName) {
    test::namePoint(5, "机房'A\"");
    test::namePoint(6, "机房'A\"");
    test::placePoint(6, 2, 1, 1);
    ASSERT_EQ(PlacePointsByName("机房'A\"", 1, 200, 150, kBy), PlanDbOutcome::Done);
    EXPECT_EQ(test::placementOf(5), "1,200,150");
    EXPECT_EQ(test::placementOf(6), "1,200,150");
    EXPECT_EQ(test::placementOf(7), "0,-1,-1");

    const auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0].entry.action, audit::kPlanPoint);
    EXPECT_EQ(audit[0].entry.pointId, 5);
    EXPECT_EQ(audit[0].entry.oldValue, "0,-1,-1");
    EXPECT_EQ(audit[0].entry.newValue, "1,200,150");
    EXPECT_EQ(audit[1].entry.pointId, 6);
    EXPECT_EQ(audit[1].entry.oldValue, "2,1,1");

    // Placed where it already is, or a name nobody has: nothing changes, nothing recorded.
    ASSERT_EQ(PlacePointsByName("机房'A\"", 1, 200, 150, kBy), PlanDbOutcome::Done);
    ASSERT_EQ(PlacePointsByName("无此点", 1, 5, 5, kBy), PlanDbOutcome::Done);
    EXPECT_EQ(newAuditRows().size(), 2u);
}

TEST_F(PlanStoreDb, UnplacingByNameAndAll) {
    test::namePoint(3, "库房");
    ASSERT_EQ(UnplacePointsByName("库房", kBy), PlanDbOutcome::Done);
    EXPECT_EQ(test::placedPoints(), (std::vector<std::string>{"1:1,10,11", "2:2,20,21", "4:3,40,41"}));
    auto audit = newAuditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].entry.pointId, 3);
    EXPECT_EQ(audit[0].entry.oldValue, "3,30,31");
    EXPECT_EQ(audit[0].entry.newValue, "0,-1,-1");

    ASSERT_EQ(UnplaceAllPoints(kBy), PlanDbOutcome::Done);
    EXPECT_TRUE(test::placedPoints().empty());
    audit = newAuditRows();
    ASSERT_EQ(audit.size(), 4u);  // one row per point that was placed
    EXPECT_EQ(audit[1].entry.pointId, 1);
    EXPECT_EQ(audit[2].entry.pointId, 2);
    EXPECT_EQ(audit[3].entry.pointId, 4);
    EXPECT_EQ(audit[3].entry.oldValue, "3,40,41");
}

TEST_F(PlanStoreDb, APlacementWhoseAuditRowCannotBeWrittenIsNotStored) {
    ASSERT_TRUE(test::execOn("./THDataBase.mdb",
                             "CREATE TRIGGER no_audit BEFORE INSERT ON Audit_Log "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto placed = test::placedPoints();
    EXPECT_EQ(PlacePointsByName("监测点9", 1, 5, 5, kBy), PlanDbOutcome::Failed);
    EXPECT_EQ(UnplaceAllPoints(kBy), PlanDbOutcome::Failed);
    EXPECT_EQ(InsertPlan({4, "四楼", "d.bmp"}, kBy), PlanDbOutcome::Failed);
    EXPECT_EQ(DeleteAllPlans(kBy), PlanDbOutcome::Failed);
    EXPECT_EQ(test::placedPoints(), placed);
    EXPECT_EQ(test::planTable().size(), 3u);
}

TEST_F(PlanStoreDb, AMissingTableIsACommandFailure) {
    ASSERT_TRUE(test::execOn("./THDataBase.mdb", "DROP TABLE PlaneGraph"));
    EXPECT_EQ(ReadPlans().outcome, PlanDbOutcome::Failed);
    EXPECT_EQ(InsertPlan({1, "a", "b"}, kBy), PlanDbOutcome::Failed);
    EXPECT_EQ(DeletePlan(kThree, 0, kBy), PlanDbOutcome::Failed);
    // Placements live in Monitor_ID and still work.
    EXPECT_EQ(ReadPlacements().outcome, PlanDbOutcome::Done);
}

TEST_F(PlanStoreDb, NoDatabaseIsNoConnection) {
    MainConnection().Close();
    CloseIdleDbHandles();
    ASSERT_EQ(std::remove("THDataBase.mdb"), 0);
    EXPECT_EQ(ReadPlans().outcome, PlanDbOutcome::NoConnection);
    EXPECT_EQ(ReadPlacements().outcome, PlanDbOutcome::NoConnection);
    EXPECT_EQ(ReadPlacedPoints().outcome, PlanDbOutcome::NoConnection);
    EXPECT_EQ(InsertPlan({1, "a", "b"}, kBy), PlanDbOutcome::NoConnection);
    EXPECT_EQ(UpdatePlan(kThree[0], kThree[0], kBy), PlanDbOutcome::NoConnection);
    EXPECT_EQ(DeletePlan(kThree, 0, kBy), PlanDbOutcome::NoConnection);
    EXPECT_EQ(DeleteAllPlans(kBy), PlanDbOutcome::NoConnection);
    EXPECT_EQ(PlacePointsByName("监测点1", 1, 1, 1, kBy), PlanDbOutcome::NoConnection);
    EXPECT_EQ(UnplacePointsByName("监测点1", kBy), PlanDbOutcome::NoConnection);
    EXPECT_EQ(UnplaceAllPoints(kBy), PlanDbOutcome::NoConnection);
}
