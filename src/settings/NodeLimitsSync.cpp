#include "settings/NodeLimitsSync.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "link/Recorder.h"
#include "settings/PointSettings.h"
#include "settings/SettingsText.h"

namespace vth {

namespace {

std::string pairText(float upper, float lower) {
    return OneDecimalFloatText(upper) + "/" + OneDecimalFloatText(lower);
}

}  // namespace

NodeLimitsPlan PlanNodeLimits(const AlarmListRow& row) {
    NodeLimitsPlan plan;
    NodeLimits& l = plan.limits;
    l.id = std::atoi(row[kListId].c_str());
    l.tempUp = static_cast<float>(std::atof(row[kListTempUp].c_str()));
    l.tempLow = static_cast<float>(std::atof(row[kListTempLow].c_str()));
    l.rhUp = static_cast<float>(std::atof(row[kListRHUp].c_str()));
    l.rhLow = static_cast<float>(std::atof(row[kListRHLow].c_str()));
    // Before the link has loaded a point the row names none; node 0 is nobody.
    if (l.id < kMinPointId || l.id > kMaxPointId) {
        plan.message = kIdOutOfRangeText;
        return plan;
    }
    plan.message = CheckUnifiedLimits({l.tempUp, l.tempLow, l.rhUp, l.rhLow}).message;
    return plan;
}

bool SyncLimitsToNode(Recorder& app, const AlarmListRow& row) {
    const NodeLimitsPlan plan = PlanNodeLimits(row);
    if (!plan.ok()) {
        app.notifier().showMessage(plan.message);
        return false;
    }
    const NodeLimits& l = plan.limits;
    const MonitorPoint& p = app.points()[static_cast<std::size_t>(l.id - 1)];
    auto entry = [&](const char* action, std::string oldValue, std::string newValue) {
        AuditEntry e;
        e.userLevel = app.UserLevel();
        e.action = action;
        e.pointId = l.id;
        e.oldValue = std::move(oldValue);
        e.newValue = std::move(newValue);
        e.rowCount = 1;
        return e;
    };
    // Recorded as asked for; the node confirms later, or refuses with its own message.
    if (!AppendAuditAll(
            {entry(audit::kTempLimits, pairText(p.TempWarnUp, p.TempWarnLow),
                   pairText(l.tempUp, l.tempLow)),
             entry(audit::kRHLimits, pairText(p.RHWarnUp, p.RHWarnLow), pairText(l.rhUp, l.rhLow))},
            std::time(nullptr))) {
        app.notifier().showMessage(kLimitsNotRecordedText);
        return false;
    }
    const auto id = static_cast<uint8_t>(l.id);
    const bool temp = app.link().SetTempLimits(id, l.tempUp, l.tempLow);
    const bool rh = app.link().SetRHLimits(id, l.rhUp, l.rhLow);
    return temp && rh;
}

}  // namespace vth
