#pragma once

#include <map>
#include <utility>
#include <vector>

#include "alarm/AlarmListener.h"
#include "alarm/SmsConfig.h"
#include "common/Clock.h"

namespace vth {

// When alarm events become text messages: at a start (报警开始发送), every repeat
// interval while the alarm lasts up to the repeat count (报警期间发送, the first one
// interval after the start), at the end (报警结束发送); each to every number of the
// configuration. No threads: the caller passes the steady time and sends what it gets.
class SmsSchedule {
public:
    using TimePoint = Clock::TimePoint;

    std::vector<SmsMessage> started(const AlarmNotice& notice, TimePoint now,
                                    const SmsConfig& config);
    // A lasting alarm's newer reading, used by its next reminder.
    void repeated(const AlarmNotice& notice);
    // The end of one quantity of a limit alarm whose other one is still over (`continues`)
    // is told, and the reminders go on.
    std::vector<SmsMessage> ended(const AlarmNotice& notice, const SmsConfig& config);
    // Every alarm forgotten without a message (live alarms switched off).
    void reset();
    // The reminders due by `now`. One that fell due several times while nobody asked
    // (a suspended machine) is sent once, and the missed ones count as sent.
    std::vector<SmsMessage> due(TimePoint now, const SmsConfig& config);
    // When due() next has a reminder to give; Clock::kNever for none.
    TimePoint nextDue(const SmsConfig& config) const;
    std::size_t activeCount() const { return m_active.size(); }

private:
    struct Lasting {
        AlarmNotice last;
        TimePoint since;
        int reminders = 0;
    };
    using Key = std::pair<int, AlarmKind>;
    static bool remindersOn(const SmsConfig& config);
    static std::vector<SmsMessage> toAll(const std::string& text, const SmsConfig& config);

    std::map<Key, Lasting> m_active;
};

}  // namespace vth
