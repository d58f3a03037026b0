#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "link/PointTable.h"

namespace vth {

// What is out of order at a point. A point can have a limit alarm and a communication
// alarm at the same time; each starts and ends on its own.
enum class AlarmKind {
    Limits,     // a reading reached or passed a temperature or humidity limit
    CommFault,  // the served node has not answered for more than a minute
};

// One alarm event as the monitor wrote it (or would have, with event recording off).
struct AlarmNotice {
    int pointId = 0;  // 1..255
    std::string pointName;
    AlarmKind kind = AlarmKind::Limits;
    // The Alarm_Event text: MakeAlarmEvent's at a start and a repeat ("温度上限报警"…),
    // "温度报警解除" / "湿度报警解除" at an end, "通信故障报警" / "通信恢复".
    std::string event;
    std::string deviation;         // the D_Value text; "" for communication events
    float temperature = kNoValue;  // the reading judged; kNoValue for communication events
    float humidity = kNoValue;
    std::time_t time = 0;  // calendar time of the event, the row's SaveTime
    // At the end of one quantity of a limit alarm: the other one is still over, so the
    // point's alarm goes on (its own end follows later).
    bool continues = false;
};

// Told of every alarm event. Called on the thread that brought it about (the link's
// dispatcher, the monitor's timer, or the window thread for an acknowledgement or a
// settings change), with the monitor's lock held: return at once, hand the work to a
// thread of your own, and do not call back into the monitor.
class AlarmListener {
public:
    virtual ~AlarmListener() = default;

    // Also for a point already in a limit alarm when its other quantity goes out too.
    virtual void onAlarmStarted(const AlarmNotice& notice) = 0;
    // The alarm still lasts; once every alarm-record interval (never with interval 0).
    virtual void onAlarmRepeated(const AlarmNotice&) {}
    // Once per quantity of a limit alarm (see `continues`).
    virtual void onAlarmEnded(const AlarmNotice& notice) = 0;
    // The operator acknowledged these alarms (the ones not acknowledged before).
    virtual void onAlarmsAcknowledged(const std::vector<AlarmNotice>&) {}
    // Live alarms were switched off ("启用实时报警" 0): every alarm is dropped without an
    // end event, and nothing more is reported until they are switched on again.
    virtual void onAlarmsReset() {}
};

}  // namespace vth
