#pragma once

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "alarm/AlarmMonitor.h"
#include "alarm/SmsSender.h"
#include "common/Clock.h"
#include "common/Notifier.h"
#include "common/Relaxed.h"
#include "common/SysSettings.h"
#include "db/PrepareDatabaseFiles.h"
#include "link/CComm485.h"
#include "link/NodeReplies.h"
#include "link/PointTable.h"

namespace vth {

// The process-wide state of one running program — settings, point table, user level, the
// node link with its reply handlers — and the start-up steps both the windows and the
// headless mode go through.
class Recorder {
public:
    static constexpr const char* kClockErrorText = "系统时间错误！\r\n请设置后重启程序！";
    static constexpr const char* kClockErrorCaption = "警告";

    explicit Recorder(Notifier& notifier, std::unique_ptr<SerialPort> port = nullptr,
                      Clock& clock = SystemClock());
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The program refuses to run with a clock set before 2016.
    static bool ClockIsValid(std::time_t now);

    // The warnings of LoadSysSettings, for the caller to show.
    std::vector<std::string> LoadSettings(const std::string& path = kSysIniPath);
    // Checks the database files and makes the backup; MainInvalid means do not run. With
    // a usable main file, the audit trail is checked (a break is shown) and the start
    // recorded.
    DbFilesStatus PrepareDatabases();
    void OpenLink();
    // Loads the point table from Monitor_ID (message on failure), as the real-time page does.
    bool LoadPoints();
    // Stops the link, then lets the database work already handed over finish; records
    // the stop when the start was recorded.
    void Shutdown();

    SysSettings& settings() { return m_settings; }
    PointTable& points() { return m_points; }
    Relaxed<int32_t>& UserLevel() { return m_userLevel; }
    CComm485& link() { return m_link; }
    NodeReplies& replies() { return m_replies; }
    AlarmMonitor& alarms() { return m_alarms; }
    SmsSender& sms() { return m_sms; }
    // Hands the text-message settings to the sender again; on the window thread, which
    // owns their texts.
    void RefreshSms();
    Notifier& notifier() { return m_notifier; }

private:
    Notifier& m_notifier;
    SysSettings m_settings;
    PointTable m_points;
    Relaxed<int32_t> m_userLevel{0};
    std::atomic<bool> m_auditStarted{false};
    CComm485 m_link;
    NodeReplies m_replies;
    SmsSender m_sms;        // before m_alarms: it listens to the monitor
    AlarmMonitor m_alarms;  // after m_replies: posts to its storage worker
};

}  // namespace vth
