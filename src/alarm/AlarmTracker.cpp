#include "alarm/AlarmTracker.h"

#include <cmath>

#include "alarm/AlarmEvent.h"
#include "alarm/AlarmTexts.h"

namespace vth {

namespace {
bool validId(int pointId) { return pointId >= 1 && pointId <= kMaxPoints; }
}  // namespace

void AlarmTracker::setName(int pointId, const std::string& name) {
    if (validId(pointId))
        at(pointId).name = name;
}

std::string AlarmTracker::nameOf(int pointId) const {
    // The name a point without a Monitor_ID row has.
    const std::string& name = at(pointId).name;
    return name.empty() ? "监测点" + std::to_string(pointId) : name;
}

AlarmNotice AlarmTracker::notice(int pointId, AlarmKind kind, std::time_t wall) const {
    AlarmNotice n;
    n.pointId = pointId;
    n.pointName = nameOf(pointId);
    n.kind = kind;
    n.time = wall;
    return n;
}

bool AlarmTracker::repeatDue(TimePoint lastRow, TimePoint now) const {
    return m_interval.count() > 0 && now - lastRow >= m_interval;
}

std::vector<AlarmOccurrence> AlarmTracker::reading(const MonitorPoint& point, int pointId,
                                                   float t, float h, TimePoint now,
                                                   std::time_t wall) {
    std::vector<AlarmOccurrence> out;
    // -100.0 is no value, and a value that is no number is no reading either.
    if (!validId(pointId) || t == kNoValue || h == kNoValue || std::isnan(t) || std::isnan(h))
        return out;
    PointState& s = at(pointId);
    s.lastReading = std::make_pair(t, h);
    int32_t tempOver = 0, rhOver = 0;
    if (point.WarnSwitch != 0)
        point.CheckLimits(t, h, tempOver, rhOver);

    LimitAlarm& a = s.limits;
    const bool newTemp = tempOver && !a.tempOver;
    const bool newRh = rhOver && !a.rhOver;
    const auto ended = [&](const char* text) {
        AlarmNotice n = notice(pointId, AlarmKind::Limits, wall);
        n.event = text;
        n.temperature = t;
        n.humidity = h;
        out.push_back({AlarmChange::Ended, n});
    };
    if (!tempOver && a.tempOver) {
        a.tempOver = false;
        ended(kTempAlarmEndText);
    }
    if (!rhOver && a.rhOver) {
        a.rhOver = false;
        ended(kRHAlarmEndText);
    }
    // Known only now: an end is the alarm's own end only when it is the last one and
    // nothing stays or goes out.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].notice.continues = i + 1 < out.size() || a.active() || newTemp || newRh;
    if (newTemp || newRh) {
        const std::optional<AlarmEvent> e = MakeAlarmEvent(point, t, h);
        if (!a.active())
            a.since = wall;
        a.tempOver = tempOver != 0;
        a.rhOver = rhOver != 0;
        // A quantity going out while the other already was is a new alarm: it sounds again.
        a.acknowledged = false;
        a.last = notice(pointId, AlarmKind::Limits, wall);
        a.last.event = e ? e->event : std::string();
        a.last.deviation = e ? e->deviation : std::string();
        a.last.temperature = t;
        a.last.humidity = h;
        a.lastRow = now;
        out.push_back({AlarmChange::Started, a.last});
    }
    return out;
}

void AlarmTracker::endComm(int pointId, std::time_t wall, std::vector<AlarmOccurrence>& out) {
    CommAlarm& c = at(pointId).comm;
    if (!c.active)
        return;
    c.active = false;
    AlarmNotice n = notice(pointId, AlarmKind::CommFault, wall);
    n.event = kCommRestoredText;
    out.push_back({AlarmChange::Ended, n});
}

std::vector<AlarmOccurrence> AlarmTracker::linkState(int pointId, bool online, TimePoint now,
                                                     std::time_t wall) {
    std::vector<AlarmOccurrence> out;
    if (!validId(pointId))
        return out;
    if (pointId != m_served) {
        if (m_served != 0) {
            endComm(m_served, wall, out);
            at(m_served).lastReading.reset();
        }
        m_served = pointId;
        m_offlineSince.reset();
        m_commPassed = false;
    }
    if (online) {
        m_offlineSince.reset();
        endComm(pointId, wall, out);
    } else {
        at(pointId).lastReading.reset();
        if (!m_offlineSince)
            m_offlineSince = now;
        // Looked at again: a WarnSwitch turned on meanwhile lets the alarm start.
        m_commPassed = false;
    }
    return out;
}

std::vector<AlarmOccurrence> AlarmTracker::tick(const PointTable& points, TimePoint now,
                                                std::time_t wall) {
    std::vector<AlarmOccurrence> out;
    if (m_served != 0 && m_offlineSince && !m_commPassed && !at(m_served).comm.active &&
        now - *m_offlineSince > kCommFaultDelay) {
        if (points[static_cast<std::size_t>(m_served - 1)].WarnSwitch != 0) {
            CommAlarm& c = at(m_served).comm;
            c.active = true;
            c.acknowledged = false;
            c.last = notice(m_served, AlarmKind::CommFault, wall);
            c.last.event = kCommFaultText;
            c.lastRow = now;
            c.since = wall;
            out.push_back({AlarmChange::Started, c.last});
        } else {
            m_commPassed = true;
        }
    }
    if (m_interval.count() <= 0)
        return out;
    for (int id = 1; id <= kMaxPoints; ++id) {
        PointState& s = at(id);
        if (s.limits.active() && s.lastReading && repeatDue(s.limits.lastRow, now)) {
            s.limits.lastRow = now;
            const auto [t, h] = *s.lastReading;
            // Limits changed since the reading may leave nothing to repeat; the next
            // reading ends the alarm then.
            if (const auto e = MakeAlarmEvent(points[static_cast<std::size_t>(id - 1)], t, h)) {
                AlarmNotice n = notice(id, AlarmKind::Limits, wall);
                n.event = e->event;
                n.deviation = e->deviation;
                n.temperature = t;
                n.humidity = h;
                s.limits.last = n;
                out.push_back({AlarmChange::Repeated, n});
            }
        }
        if (s.comm.active && repeatDue(s.comm.lastRow, now)) {
            s.comm.lastRow = now;
            AlarmNotice n = notice(id, AlarmKind::CommFault, wall);
            n.event = kCommFaultText;
            s.comm.last = n;
            out.push_back({AlarmChange::Repeated, n});
        }
    }
    return out;
}

AlarmTracker::TimePoint AlarmTracker::nextDue() const {
    TimePoint due = Clock::kNever;
    const auto earlier = [&](TimePoint t) {
        if (t < due)
            due = t;
    };
    if (m_served != 0 && m_offlineSince && !m_commPassed && !at(m_served).comm.active)
        // "More than" the delay: the first moment past it.
        earlier(*m_offlineSince + kCommFaultDelay + Clock::TimePoint::duration(1));
    if (m_interval.count() <= 0)
        return due;
    for (const PointState& s : m_points) {
        if (s.limits.active() && s.lastReading)
            earlier(s.limits.lastRow + m_interval);
        if (s.comm.active)
            earlier(s.comm.lastRow + m_interval);
    }
    return due;
}

std::vector<ActiveAlarm> AlarmTracker::active() const {
    std::vector<ActiveAlarm> out;
    for (int id = 1; id <= kMaxPoints; ++id) {
        const PointState& s = at(id);
        const auto add = [&](const AlarmNotice& n, bool acknowledged, std::time_t since) {
            out.push_back({id, nameOf(id), n.kind, n.event, since, acknowledged});
        };
        if (s.limits.active())
            add(s.limits.last, s.limits.acknowledged, s.limits.since);
        if (s.comm.active)
            add(s.comm.last, s.comm.acknowledged, s.comm.since);
    }
    return out;
}

bool AlarmTracker::anyActive() const {
    for (const PointState& s : m_points)
        if (s.limits.active() || s.comm.active)
            return true;
    return false;
}

bool AlarmTracker::anyUnacknowledged() const {
    for (const PointState& s : m_points)
        if ((s.limits.active() && !s.limits.acknowledged) ||
            (s.comm.active && !s.comm.acknowledged))
            return true;
    return false;
}

std::vector<AlarmNotice> AlarmTracker::acknowledge() {
    std::vector<AlarmNotice> out;
    for (PointState& s : m_points) {
        if (s.limits.active() && !s.limits.acknowledged) {
            s.limits.acknowledged = true;
            out.push_back(s.limits.last);
        }
        if (s.comm.active && !s.comm.acknowledged) {
            s.comm.acknowledged = true;
            out.push_back(s.comm.last);
        }
    }
    return out;
}

void AlarmTracker::clear() {
    for (PointState& s : m_points) {
        s.limits = LimitAlarm{};
        s.comm = CommAlarm{};
    }
}

}  // namespace vth
