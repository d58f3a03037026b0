#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "db/DbValue.h"
#include "views/PlanRows.h"

namespace vth::PlaneGraph {

// The database actions of the floor plans. Each runs in a database session of its own;
// each change is one transaction together with its audit rows, so either all of it is
// stored or none. Failures are results; the caller shows the message of its action.
enum class PlanDbOutcome { Done, NoConnection, Failed };

struct PlanRowsRead {
    PlanDbOutcome outcome = PlanDbOutcome::Failed;
    std::vector<PlanRow> rows;
};
struct PlacementsRead {
    PlanDbOutcome outcome = PlanDbOutcome::Failed;
    std::vector<PlacementRow> rows;
};

// Every PlaneGraph row by ID.
PlanRowsRead ReadPlans();
// Every Monitor_ID row's placement (no names).
PlacementsRead ReadPlacements();
// The placed points (plan ≠ 0) with their names, by ID, for the point manager's list.
PlacementsRead ReadPlacedPoints();

// The operator and the time the audit rows name.
struct PlanAuditBy {
    int32_t userLevel = 0;
    std::time_t now = 0;
};

// Audit texts: "number,name,path" of a plan; "plan,x,y" of a placement.
std::string PlanAuditText(const PlanRow& plan);
std::string PlacementAuditText(int plan, int x, int y);

PlanDbOutcome InsertPlan(const PlanRow& plan, const PlanAuditBy& by);
// A plan's new name and path; `before` is what it showed, for the audit row.
PlanDbOutcome UpdatePlan(const PlanRow& before, const PlanRow& after, const PlanAuditBy& by);

// The plans left when the plan in `slot` goes: the later ones one number lower.
std::vector<PlanRow> PlansAfterRemoval(const std::vector<PlanRow>& plans, int slot);

struct PlanStatement {
    const char* sql = nullptr;
    std::vector<DbValue> params;
};
// The statements that delete the plan in `slot` of `plans` (all plans, by number):
// every plan row goes, the remaining plans come back under their new numbers, the
// deleted plan's points are unplaced and the points of each later plan follow it down.
std::vector<PlanStatement> PlanDeleteStatements(const std::vector<PlanRow>& plans, int slot);
// Runs those statements and the audit row as one transaction.
PlanDbOutcome DeletePlan(const std::vector<PlanRow>& plans, int slot, const PlanAuditBy& by);
// Every plan row; point placements stay as they are.
PlanDbOutcome DeleteAllPlans(const PlanAuditBy& by);

// Every point of that name goes to (plan, x, y); one audit row per point that moved.
PlanDbOutcome PlacePointsByName(const std::string& name, int plan, int x, int y,
                                const PlanAuditBy& by);
// Every point of that name is unplaced.
PlanDbOutcome UnplacePointsByName(const std::string& name, const PlanAuditBy& by);
// Every point is unplaced.
PlanDbOutcome UnplaceAllPoints(const PlanAuditBy& by);

}  // namespace vth::PlaneGraph
