#include "views/PlanStore.h"

#include <utility>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"

namespace vth::PlaneGraph {

namespace {

// One session, one transaction: `body` returns false to roll everything back.
template <typename Body>
PlanDbOutcome inTransaction(Body body) {
    DbSession s;
    if (!s.ok())
        return PlanDbOutcome::NoConnection;
    CAdoConnection& db = s.db();
    if (db.Execute(sql::kBegin).isNull())
        return PlanDbOutcome::Failed;
    if (body(db) && !db.Execute(sql::kCommit).isNull())
        return PlanDbOutcome::Done;
    db.Execute(sql::kRollback);
    return PlanDbOutcome::Failed;
}

AuditEntry planEntry(const PlanAuditBy& by, std::string oldValue, std::string newValue,
                     int64_t rows) {
    AuditEntry e;
    e.userLevel = by.userLevel;
    e.action = audit::kPlanChange;
    e.oldValue = std::move(oldValue);
    e.newValue = std::move(newValue);
    e.rowCount = rows;
    return e;
}

std::vector<PlacementRow> placementsOf(Recordset& rs, bool withName) {
    std::vector<PlacementRow> rows;
    for (; !rs.isEOF(); rs.moveNext()) {
        PlacementRow r;
        r.id = rs.getInt("ID");
        if (withName)
            r.name = rs.get("ID_Name");
        r.plan = rs.getInt("PlaneGraphNo");
        r.x = rs.getInt("PlaneGraphX");
        r.y = rs.getInt("PlaneGraphY");
        rows.push_back(std::move(r));
    }
    return rows;
}

PlacementsRead readPlacements(const char* statement, bool withName, bool placedOnly) {
    PlacementsRead out;
    DbSession s;
    if (!s.ok()) {
        out.outcome = PlanDbOutcome::NoConnection;
        return out;
    }
    Recordset rs = s.db().Execute(statement);
    if (rs.isNull())
        return out;
    for (PlacementRow& r : placementsOf(rs, withName))
        if (!placedOnly || r.plan != 0)
            out.rows.push_back(std::move(r));
    out.outcome = PlanDbOutcome::Done;
    return out;
}

// Reads where the points a statement will move are now, runs it, and writes one audit
// row for each point whose placement changed.
bool movePoints(CAdoConnection& db, const char* select, const std::vector<DbValue>& selectParams,
                const char* update, const std::vector<DbValue>& updateParams, int plan, int x,
                int y, const PlanAuditBy& by) {
    Recordset before = db.Execute(select, selectParams);
    if (before.isNull() || db.Execute(update, updateParams).isNull())
        return false;
    const std::string after = PlacementAuditText(plan, x, y);
    for (const PlacementRow& r : placementsOf(before, false)) {
        std::string old = PlacementAuditText(r.plan, r.x, r.y);
        if (old == after)
            continue;
        AuditEntry e;
        e.userLevel = by.userLevel;
        e.action = audit::kPlanPoint;
        e.pointId = r.id;
        e.oldValue = std::move(old);
        e.newValue = after;
        e.rowCount = 1;
        if (!AppendAudit(db, e, by.now))
            return false;
    }
    return true;
}

}  // namespace

PlanRowsRead ReadPlans() {
    PlanRowsRead out;
    DbSession s;
    if (!s.ok()) {
        out.outcome = PlanDbOutcome::NoConnection;
        return out;
    }
    Recordset rs = s.db().Execute(sql::kSelectPlans);
    if (rs.isNull())
        return out;
    for (; !rs.isEOF(); rs.moveNext())
        out.rows.push_back({rs.getInt("ID"), rs.get("GraphName"), rs.get("GraphFilePath")});
    out.outcome = PlanDbOutcome::Done;
    return out;
}

PlacementsRead ReadPlacements() {
    return readPlacements(sql::kSelectPlacements, false, false);
}

PlacementsRead ReadPlacedPoints() {
    return readPlacements(sql::kSelectPlacedPoints, true, true);
}

std::string PlanAuditText(const PlanRow& plan) {
    return std::to_string(plan.id) + "," + plan.name + "," + plan.path;
}

std::string PlacementAuditText(int plan, int x, int y) {
    return std::to_string(plan) + "," + std::to_string(x) + "," + std::to_string(y);
}

PlanDbOutcome InsertPlan(const PlanRow& plan, const PlanAuditBy& by) {
    return inTransaction([&](CAdoConnection& db) {
        const Recordset rs =
            db.Execute(sql::kInsertPlan, {int64_t{plan.id}, plan.name, plan.path});
        return !rs.isNull() && rs.recordsAffected() == 1 &&
               AppendAudit(db, planEntry(by, {}, PlanAuditText(plan), 1), by.now);
    });
}

PlanDbOutcome UpdatePlan(const PlanRow& before, const PlanRow& after, const PlanAuditBy& by) {
    return inTransaction([&](CAdoConnection& db) {
        const Recordset rs =
            db.Execute(sql::kUpdatePlan, {after.name, after.path, int64_t{after.id}});
        // No row of that number stores nothing: no success either.
        return !rs.isNull() && rs.recordsAffected() > 0 &&
               AppendAudit(db,
                           planEntry(by, PlanAuditText(before), PlanAuditText(after),
                                     rs.recordsAffected()),
                           by.now);
    });
}

std::vector<PlanRow> PlansAfterRemoval(const std::vector<PlanRow>& plans, int slot) {
    std::vector<PlanRow> left;
    for (std::size_t i = 0; i < plans.size(); ++i)
        if (static_cast<int>(i) != slot)
            left.push_back({static_cast<int>(left.size()) + 1, plans[i].name, plans[i].path});
    return left;
}

std::vector<PlanStatement> PlanDeleteStatements(const std::vector<PlanRow>& plans, int slot) {
    std::vector<PlanStatement> out;
    const int count = static_cast<int>(plans.size());
    if (slot < 0 || slot >= count)
        return out;
    out.push_back({sql::kDeleteAllPlans, {}});
    for (const PlanRow& p : PlansAfterRemoval(plans, slot))
        out.push_back({sql::kInsertPlan, {int64_t{p.id}, p.name, p.path}});
    const int deleted = slot + 1;
    out.push_back({sql::kUnplacePointsOfPlan, {int64_t{deleted}}});
    for (int j = deleted; j <= count; ++j)
        out.push_back({sql::kRenumberPlanPoints, {int64_t{j - 1}, int64_t{j}}});
    return out;
}

PlanDbOutcome DeletePlan(const std::vector<PlanRow>& plans, int slot, const PlanAuditBy& by) {
    const std::vector<PlanStatement> statements = PlanDeleteStatements(plans, slot);
    if (statements.empty())
        return PlanDbOutcome::Failed;
    return inTransaction([&](CAdoConnection& db) {
        int64_t rows = 0;
        for (const PlanStatement& st : statements) {
            const Recordset rs = db.Execute(st.sql, st.params);
            if (rs.isNull())
                return false;
            rows += rs.recordsAffected();
        }
        return AppendAudit(
            db, planEntry(by, PlanAuditText(plans[static_cast<std::size_t>(slot)]), {}, rows),
            by.now);
    });
}

PlanDbOutcome DeleteAllPlans(const PlanAuditBy& by) {
    return inTransaction([&](CAdoConnection& db) {
        Recordset before = db.Execute(sql::kSelectPlans);
        if (before.isNull())
            return false;
        std::string old;
        for (; !before.isEOF(); before.moveNext()) {
            if (!old.empty())
                old += ";";
            old += PlanAuditText(
                {before.getInt("ID"), before.get("GraphName"), before.get("GraphFilePath")});
        }
        const Recordset rs = db.Execute(sql::kDeleteAllPlans);
        return !rs.isNull() &&
               AppendAudit(db, planEntry(by, old, {}, rs.recordsAffected()), by.now);
    });
}

PlanDbOutcome PlacePointsByName(const std::string& name, int plan, int x, int y,
                                const PlanAuditBy& by) {
    return inTransaction([&](CAdoConnection& db) {
        return movePoints(db, sql::kSelectPlacementsByName, {name}, sql::kPlacePointByName,
                          {int64_t{plan}, int64_t{x}, int64_t{y}, name}, plan, x, y, by);
    });
}

PlanDbOutcome UnplacePointsByName(const std::string& name, const PlanAuditBy& by) {
    return inTransaction([&](CAdoConnection& db) {
        return movePoints(db, sql::kSelectPlacementsByName, {name}, sql::kUnplacePointByName,
                          {name}, 0, -1, -1, by);
    });
}

PlanDbOutcome UnplaceAllPoints(const PlanAuditBy& by) {
    return inTransaction([&](CAdoConnection& db) {
        return movePoints(db, sql::kSelectPlacements, {}, sql::kUnplaceAllPoints, {}, 0, -1, -1,
                          by);
    });
}

}  // namespace vth::PlaneGraph
