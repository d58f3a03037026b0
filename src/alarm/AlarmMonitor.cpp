#include "alarm/AlarmMonitor.h"

#include <algorithm>

#include "audit/AuditLog.h"

namespace vth {

namespace {

std::chrono::seconds recordInterval(const SysSettings& s) {
    const SysSettings::Hms& i = s.AlarmRecordInterval;
    return std::chrono::hours(i.hours.load()) + std::chrono::minutes(i.minutes.load()) +
           std::chrono::seconds(i.seconds.load());
}

AlarmRow rowOf(const AlarmNotice& n) {
    AlarmRow r;
    r.pointId = n.pointId;
    r.time = n.time;
    r.event = n.event;
    r.hasValues = n.kind == AlarmKind::Limits;
    r.temperature = n.temperature;
    r.humidity = n.humidity;
    r.deviation = n.deviation;
    return r;
}

// Which alarms an acknowledgement covered: "name(ID) event", one after the other.
AuditEntry ackEntry(int32_t userLevel, const std::vector<AlarmNotice>& alarms) {
    AuditEntry e;
    e.userLevel = userLevel;
    e.action = audit::kAlarmAck;
    e.pointId = alarms.front().pointId;
    for (const AlarmNotice& n : alarms) {
        if (n.pointId != e.pointId)
            e.pointId = 0;
        if (!e.newValue.empty())
            e.newValue += "；";
        e.newValue += n.pointName + "(" + std::to_string(n.pointId) + ") " + n.event;
    }
    e.rowCount = static_cast<int64_t>(alarms.size());
    return e;
}

}  // namespace

AlarmMonitor::AlarmMonitor(PointTable& points, SysSettings& settings, Notifier& notifier,
                           StorageWorker& storage, Clock& clock)
    : m_points(points),
      m_settings(settings),
      m_notifier(notifier),
      m_storage(storage),
      m_clock(clock),
      m_writer(notifier) {}

AlarmMonitor::~AlarmMonitor() { stop(); }

void AlarmMonitor::addListener(AlarmListener* listener) {
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(listener);
}

void AlarmMonitor::removeListener(AlarmListener* listener) {
    std::lock_guard lock(m_mutex);
    std::erase(m_listeners, listener);
}

void AlarmMonitor::start() {
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        return;
    m_stop = false;
    // A port absent from the start gives no link state at all: the fault counts from now.
    const int index = m_points.CurPointIndex;
    const bool online = m_points[static_cast<std::size_t>(index)].LinkState == kOnline;
    m_tracker.linkState(index + 1, online, m_clock.now(), m_clock.wallNow());
    m_thread = std::thread(&AlarmMonitor::run, this);
}

void AlarmMonitor::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void AlarmMonitor::wake() {
    m_changed = true;
    m_cv.notify_all();
}

void AlarmMonitor::append(Occurrences& to, Occurrences&& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

bool AlarmMonitor::prepare() {
    if (!enabled()) {
        if (m_tracker.anyActive()) {
            m_tracker.clear();
            for (AlarmListener* l : m_listeners) l->onAlarmsReset();
        }
        return false;
    }
    m_tracker.setRepeatInterval(recordInterval(m_settings));
    return true;
}

void AlarmMonitor::onReading(int pointIndex) {
    if (pointIndex < 0 || pointIndex >= kMaxPoints || pointIndex != m_points.CurPointIndex)
        return;
    std::lock_guard lock(m_mutex);
    const MonitorPoint& p = m_points[static_cast<std::size_t>(pointIndex)];
    const auto now = m_clock.now();
    const std::time_t wall = m_clock.wallNow();
    // The link state is followed while switched off too, so a fault is timed from its
    // beginning when the alarms are switched on during it.
    Occurrences out = m_tracker.linkState(pointIndex + 1, p.LinkState == kOnline, now, wall);
    if (prepare()) {
        append(out, m_tracker.reading(p, pointIndex + 1, p.Temp, p.RH, now, wall));
        append(out, m_tracker.tick(m_points, now, wall));
        process(std::move(out));
    }
    wake();
}

void AlarmMonitor::onLinkState(int pointIndex) {
    if (pointIndex < 0 || pointIndex >= kMaxPoints || pointIndex != m_points.CurPointIndex)
        return;
    std::lock_guard lock(m_mutex);
    const MonitorPoint& p = m_points[static_cast<std::size_t>(pointIndex)];
    const auto now = m_clock.now();
    const std::time_t wall = m_clock.wallNow();
    Occurrences out = m_tracker.linkState(pointIndex + 1, p.LinkState == kOnline, now, wall);
    if (prepare()) {
        append(out, m_tracker.tick(m_points, now, wall));
        process(std::move(out));
    }
    wake();
}

void AlarmMonitor::setPointName(int pointIndex, const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_tracker.setName(pointIndex + 1, name);
}

void AlarmMonitor::takeNames(const PointTable& points) {
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < kMaxPoints; ++i)
        m_tracker.setName(i + 1, points[static_cast<std::size_t>(i)].Name);
}

void AlarmMonitor::refresh() {
    std::lock_guard lock(m_mutex);
    if (prepare())
        process(m_tracker.tick(m_points, m_clock.now(), m_clock.wallNow()));
    wake();
}

std::vector<ActiveAlarm> AlarmMonitor::active() const {
    std::lock_guard lock(m_mutex);
    return m_tracker.active();
}

bool AlarmMonitor::soundWanted() const {
    std::lock_guard lock(m_mutex);
    return enabled() && m_settings.AlarmSoundEnabled != 0 && m_tracker.anyUnacknowledged();
}

std::vector<AlarmNotice> AlarmMonitor::acknowledge(int32_t userLevel) {
    std::vector<AlarmNotice> acknowledged;
    {
        std::lock_guard lock(m_mutex);
        acknowledged = m_tracker.acknowledge();
        if (acknowledged.empty())
            return acknowledged;
        for (AlarmListener* l : m_listeners) l->onAlarmsAcknowledged(acknowledged);
    }
    const AuditEntry entry = ackEntry(userLevel, acknowledged);
    const std::time_t now = m_clock.wallNow();
    m_storage.post([this, entry, now] {
        if (!AppendAudit(entry, now))
            m_notifier.postMessage(kAckAuditFailedText);
    });
    return acknowledged;
}

void AlarmMonitor::process(Occurrences occurrences) {
    const bool record = m_settings.AlarmRecordEnabled != 0;
    for (const AlarmOccurrence& o : occurrences) {
        if (record)
            m_storage.post([this, row = rowOf(o.notice)] { m_writer.write(row); });
        for (AlarmListener* l : m_listeners) {
            switch (o.change) {
                case AlarmChange::Started: l->onAlarmStarted(o.notice); break;
                case AlarmChange::Repeated: l->onAlarmRepeated(o.notice); break;
                case AlarmChange::Ended: l->onAlarmEnded(o.notice); break;
            }
        }
    }
}

void AlarmMonitor::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_changed = false;
        const Clock::TimePoint due = enabled() ? m_tracker.nextDue() : Clock::kNever;
        m_clock.waitUntil(lock, m_cv, due, [&] {
            return m_stop || m_changed || (due != Clock::kNever && m_clock.now() >= due);
        });
        if (m_stop)
            break;
        if (prepare())
            process(m_tracker.tick(m_points, m_clock.now(), m_clock.wallNow()));
    }
}

}  // namespace vth
