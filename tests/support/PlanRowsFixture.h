#pragma once
// Plans and point placements written into and read from the main database of the working
// directory with statements of the test's own, so the code under test checks nothing
// about itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/DbSession.h"

namespace vth::test {

struct PlanSeed {
    int id;
    std::string name;
    std::string path;
};

inline void seedPlans(const std::vector<PlanSeed>& plans) {
    DbSession s;
    ASSERT_TRUE(s.ok());
    ASSERT_FALSE(s.db().Execute("DELETE FROM PlaneGraph").isNull());
    for (const PlanSeed& p : plans)
        ASSERT_FALSE(s.db()
                         .Execute("INSERT INTO PlaneGraph (ID, GraphName, GraphFilePath) "
                                  "VALUES (?,?,?)",
                                  {std::int64_t{p.id}, p.name, p.path})
                         .isNull());
}

inline void placePoint(int id, int plan, int x, int y) {
    DbSession s;
    ASSERT_TRUE(s.ok());
    const Recordset rs = s.db().Execute(
        "UPDATE Monitor_ID SET PlaneGraphNo=?, PlaneGraphX=?, PlaneGraphY=? WHERE ID=?",
        {std::int64_t{plan}, std::int64_t{x}, std::int64_t{y}, std::int64_t{id}});
    ASSERT_EQ(rs.recordsAffected(), 1);
}

inline void namePoint(int id, const std::string& name) {
    DbSession s;
    ASSERT_TRUE(s.ok());
    const Recordset rs =
        s.db().Execute("UPDATE Monitor_ID SET ID_Name=? WHERE ID=?", {name, std::int64_t{id}});
    ASSERT_EQ(rs.recordsAffected(), 1);
}

// PlaneGraph as "ID|name|path" rows by ID; empty when unreadable.
inline std::vector<std::string> planTable() {
    DbSession s;
    std::vector<std::string> out;
    if (!s.ok())
        return out;
    Recordset rs =
        s.db().Execute("SELECT ID, GraphName, GraphFilePath FROM PlaneGraph ORDER BY ID");
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext())
        out.push_back(rs.get("ID") + "|" + rs.get("GraphName") + "|" + rs.get("GraphFilePath"));
    return out;
}

// A point's placement as "plan,x,y"; empty when unreadable.
inline std::string placementOf(int id) {
    DbSession s;
    if (!s.ok())
        return {};
    Recordset rs = s.db().Execute(
        "SELECT PlaneGraphNo, PlaneGraphX, PlaneGraphY FROM Monitor_ID WHERE ID=?",
        {std::int64_t{id}});
    if (rs.isNull() || rs.isEOF())
        return {};
    return rs.get("PlaneGraphNo") + "," + rs.get("PlaneGraphX") + "," + rs.get("PlaneGraphY");
}

// Every placed point as "ID:plan,x,y", by ID.
inline std::vector<std::string> placedPoints() {
    DbSession s;
    std::vector<std::string> out;
    if (!s.ok())
        return out;
    Recordset rs = s.db().Execute(
        "SELECT ID, PlaneGraphNo, PlaneGraphX, PlaneGraphY FROM Monitor_ID "
        "WHERE PlaneGraphNo <> 0 ORDER BY ID");
    for (; !rs.isNull() && !rs.isEOF(); rs.moveNext())
        out.push_back(rs.get("ID") + ":" + rs.get("PlaneGraphNo") + "," + rs.get("PlaneGraphX") +
                      "," + rs.get("PlaneGraphY"));
    return out;
}

}  // namespace vth::test
