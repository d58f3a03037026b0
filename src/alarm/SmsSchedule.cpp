#include "alarm/SmsSchedule.h"

#include <algorithm>

#include "alarm/SmsAlarmText.h"

namespace vth {

namespace {

// The time of the n-th reminder; kNever past the clock's range (the sheet takes any
// interval and count).
Clock::TimePoint reminderAt(Clock::TimePoint since, int n, std::chrono::minutes interval) {
    const auto room = std::chrono::duration_cast<std::chrono::minutes>(Clock::kNever - since);
    if (n > room / interval)
        return Clock::kNever;
    return since + n * interval;
}

}  // namespace

bool SmsSchedule::remindersOn(const SmsConfig& c) {
    return c.enabled && c.sendDuring && c.repeatMinutes > 0 && c.repeatCount > 0;
}

std::vector<SmsMessage> SmsSchedule::toAll(const std::string& text, const SmsConfig& c) {
    std::vector<SmsMessage> out;
    if (!c.enabled)
        return out;
    for (const std::string& number : c.numbers) out.push_back({number, text});
    return out;
}

std::vector<SmsMessage> SmsSchedule::started(const AlarmNotice& n, TimePoint now,
                                             const SmsConfig& c) {
    // A start of an alarm already lasting is a new alarm: its reminders count afresh.
    m_active[{n.pointId, n.kind}] = Lasting{n, now, 0};
    if (!c.sendOnStart)
        return {};
    return toAll(SmsAlarmText(n, c.station), c);
}

void SmsSchedule::repeated(const AlarmNotice& n) {
    const auto it = m_active.find({n.pointId, n.kind});
    if (it != m_active.end())
        it->second.last = n;
}

std::vector<SmsMessage> SmsSchedule::ended(const AlarmNotice& n, const SmsConfig& c) {
    // Each quantity's end is told; the reminders stop when the point's alarm is over.
    if (!n.continues)
        m_active.erase({n.pointId, n.kind});
    if (!c.sendOnEnd)
        return {};
    return toAll(SmsAlarmText(n, c.station), c);
}

std::vector<SmsMessage> SmsSchedule::due(TimePoint now, const SmsConfig& c) {
    std::vector<SmsMessage> out;
    if (!remindersOn(c))
        return out;
    const auto interval = std::chrono::minutes(c.repeatMinutes);
    for (auto& [key, a] : m_active) {
        if (a.reminders >= c.repeatCount || now < reminderAt(a.since, a.reminders + 1, interval))
            continue;
        const auto elapsed = static_cast<int>((now - a.since) / interval);
        a.reminders = std::min(elapsed, c.repeatCount);
        for (SmsMessage& m : toAll(SmsAlarmText(a.last, c.station, a.reminders), c))
            out.push_back(std::move(m));
    }
    return out;
}

void SmsSchedule::reset() {
    m_active.clear();
}

Clock::TimePoint SmsSchedule::nextDue(const SmsConfig& c) const {
    TimePoint next = Clock::kNever;
    if (!remindersOn(c))
        return next;
    const auto interval = std::chrono::minutes(c.repeatMinutes);
    for (const auto& [key, a] : m_active)
        if (a.reminders < c.repeatCount)
            next = std::min(next, reminderAt(a.since, a.reminders + 1, interval));
    return next;
}

}  // namespace vth
