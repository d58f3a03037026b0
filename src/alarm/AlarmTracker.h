#pragma once

#include <array>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "alarm/AlarmListener.h"
#include "common/Clock.h"
#include "link/PointTable.h"

namespace vth {

enum class AlarmChange { Started, Repeated, Ended };

// One alarm event the tracker decided: a row to write and a notice to hand out.
struct AlarmOccurrence {
    AlarmChange change;
    AlarmNotice notice;
};

// An alarm that lasts, as the banner names it.
struct ActiveAlarm {
    int pointId = 0;
    std::string pointName;
    AlarmKind kind = AlarmKind::Limits;
    std::string event;  // the text of its last start or repeat
    std::time_t since = 0;
    bool acknowledged = false;
};

// The alarm state of every point, decided from live readings and the served node's link
// state; no threads, no database. Every call takes the steady time (for intervals) and
// the calendar time (for the rows) from the caller.
class AlarmTracker {
public:
    using TimePoint = Clock::TimePoint;
    static constexpr std::chrono::minutes kCommFaultDelay{1};

    // Name used in notices; "" until given.
    void setName(int pointId, const std::string& name);
    // 0 writes only starts and ends.
    void setRepeatInterval(std::chrono::seconds interval) { m_interval = interval; }

    // A live reading of the point. Limits count as over (CheckLimits); a point whose
    // WarnSwitch is off judges every reading inside, so switching it off lifts its alarm.
    std::vector<AlarmOccurrence> reading(const MonitorPoint& point, int pointId, float t,
                                         float h, TimePoint now, std::time_t wall);
    // The link state of the served node. Another node than before means the old one is
    // served no more: its communication alarm ends (a node answered), its limit alarm
    // stays until it is served again and reads inside.
    std::vector<AlarmOccurrence> linkState(int pointId, bool online, TimePoint now,
                                           std::time_t wall);
    // Time passed: a fault that lasted more than kCommFaultDelay starts its alarm (unless
    // the point's WarnSwitch is off); repeats that are due are made from the last reading.
    std::vector<AlarmOccurrence> tick(const PointTable& points, TimePoint now, std::time_t wall);
    // When tick() next has something to do; Clock::kNever for nothing.
    TimePoint nextDue() const;

    std::vector<ActiveAlarm> active() const;
    bool anyActive() const;
    bool anyUnacknowledged() const;
    // Marks every active alarm acknowledged; returns their last notices (empty: none).
    std::vector<AlarmNotice> acknowledge();
    // Forgets every alarm, without events (live alarms switched off).
    void clear();

private:
    struct LimitAlarm {
        bool tempOver = false;
        bool rhOver = false;
        bool acknowledged = false;
        AlarmNotice last;  // of the start or the last repeat
        TimePoint lastRow{};
        std::time_t since = 0;
        bool active() const { return tempOver || rhOver; }
    };
    struct CommAlarm {
        bool active = false;
        bool acknowledged = false;
        AlarmNotice last;
        TimePoint lastRow{};
        std::time_t since = 0;
    };
    struct PointState {
        std::string name;
        LimitAlarm limits;
        CommAlarm comm;
        std::optional<std::pair<float, float>> lastReading;  // none while the link is down
    };

    PointState& at(int pointId) { return m_points[static_cast<std::size_t>(pointId - 1)]; }
    const PointState& at(int pointId) const {
        return m_points[static_cast<std::size_t>(pointId - 1)];
    }
    std::string nameOf(int pointId) const;
    AlarmNotice notice(int pointId, AlarmKind kind, std::time_t wall) const;
    bool repeatDue(TimePoint lastRow, TimePoint now) const;
    void endComm(int pointId, std::time_t wall, std::vector<AlarmOccurrence>& out);

    std::array<PointState, kMaxPoints> m_points{};
    std::chrono::seconds m_interval{0};
    int m_served = 0;  // the served node's ID, 0 before the first link state
    std::optional<TimePoint> m_offlineSince;
    // The fault outlasted the delay while the WarnSwitch was off: not looked at again
    // until the next link state.
    bool m_commPassed = false;
};

}  // namespace vth
