#pragma once

#include <string>

#include "settings/AlarmLimitsPage.h"

namespace vth {

class Recorder;

inline constexpr const char* kLimitsNotRecordedText = "无法写入审计记录，报警值未同步到设备！";

// What "同步到设备" sends: the list row's ID (atoi) and limits (atof).
struct NodeLimits {
    int id = 0;
    float tempUp = 0.0f;
    float tempLow = 0.0f;
    float rhUp = 0.0f;
    float rhLow = 0.0f;
};

struct NodeLimitsPlan {
    NodeLimits limits;
    std::string message;  // empty when the limits may be sent

    bool ok() const { return message.empty(); }
};

// The row as the node would receive it, refused when the ID is no node ID, a value does
// not fit the node's field, or an upper limit is not above its lower one there.
NodeLimitsPlan PlanNodeLimits(const AlarmListRow& row);

// "同步到设备": queues SetTempLimits and then SetRHLimits for the row's node, after both
// requests are in the audit trail (old values from the point record, new ones as sent).
// A refused plan or an audit trail that takes no rows sends nothing and shows why.
bool SyncLimitsToNode(Recorder& app, const AlarmListRow& row);

}  // namespace vth
