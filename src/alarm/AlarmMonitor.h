#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alarm/AlarmListener.h"
#include "alarm/AlarmRowWriter.h"
#include "alarm/AlarmTracker.h"
#include "common/Clock.h"
#include "common/Notifier.h"
#include "common/SysSettings.h"
#include "link/PointTable.h"
#include "link/StorageWorker.h"

namespace vth {

// The live alarms of a running program, driven by the settings of 报警基本设置: the link's
// dispatcher hands over every live reading and link state of the served node; a timer
// thread of its own notices faults that last and repeats that are due. Rows go to the
// storage worker (never written on the link's threads or the window thread); listeners
// (text messages, the banner, headless lines) hear every event. With "启用实时报警" 0
// nothing is judged, written or reported.
class AlarmMonitor {
public:
    static constexpr const char* kAckAuditFailedText = "报警确认未能写入审计记录！";

    AlarmMonitor(PointTable& points, SysSettings& settings, Notifier& notifier,
                 StorageWorker& storage, Clock& clock = SystemClock());
    ~AlarmMonitor();
    AlarmMonitor(const AlarmMonitor&) = delete;
    AlarmMonitor& operator=(const AlarmMonitor&) = delete;

    // Listeners are called with the monitor's lock held (see AlarmListener).
    void addListener(AlarmListener* listener);
    void removeListener(AlarmListener* listener);

    // Starts the timer thread; the served node's fault time counts from here until it
    // answers. Stop before the storage worker stops: nothing is posted after it.
    void start();
    void stop();

    // From the link's dispatcher, after the point's record was updated: an answered
    // real-time read, and any other change of the served node's link state
    // (unanswered read, port lost, identification). Other points are ignored.
    void onReading(int pointIndex);
    void onLinkState(int pointIndex);

    // Point names for the notices, from the thread that wrote them into the table.
    void setPointName(int pointIndex, const std::string& name);
    void takeNames(const PointTable& points);
    // Looks at the settings again now (after they were changed).
    void refresh();

    bool enabled() const { return m_settings.LiveAlarmEnabled != 0; }
    std::vector<ActiveAlarm> active() const;
    // Live alarms on, sound on, and an alarm not acknowledged.
    bool soundWanted() const;
    // The operator's acknowledgement of every alarm not yet acknowledged; its audit row
    // (who, which alarms) is written on the storage worker. Returns those alarms.
    std::vector<AlarmNotice> acknowledge(int32_t userLevel);

    // Returns once the rows and audit rows handed over so far are written (tests).
    void flush() { m_storage.flush(); }

private:
    using Occurrences = std::vector<AlarmOccurrence>;

    // All with m_mutex held.
    bool prepare();  // false when switched off (alarms dropped then)
    void process(Occurrences occurrences);
    void append(Occurrences& to, Occurrences&& from);
    void run();
    void wake();

    PointTable& m_points;
    SysSettings& m_settings;
    Notifier& m_notifier;
    StorageWorker& m_storage;
    Clock& m_clock;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    AlarmTracker m_tracker;
    std::vector<AlarmListener*> m_listeners;
    bool m_stop = false;
    bool m_changed = false;
    std::thread m_thread;

    AlarmRowWriter m_writer;  // storage worker only
};

}  // namespace vth
