#pragma once

#include <cstddef>
#include <deque>

#include "common/Notifier.h"
#include "db/AlarmStore.h"

namespace vth {

// Writes the live alarms' rows on the storage worker (and only there): each event into
// the main database, then into the backup. A database that refuses a row keeps it here
// and gets it again, ahead of the next one, so rows stay in time order; the operator is
// told once per outage.
class AlarmRowWriter {
public:
    static constexpr std::size_t kMaxKept = 1000;  // the oldest go first beyond this
    static constexpr const char* kMainFailedText = "写入报警记录时错误！";
    static constexpr const char* kMainBackText = "报警记录写入已恢复";

    explicit AlarmRowWriter(Notifier& notifier) : m_notifier(notifier) {}

    void write(const AlarmRow& row);
    // Rows kept from a failure, tried again without a new one.
    void retry();
    std::size_t keptForMain() const { return m_main.size(); }
    std::size_t keptForBackup() const { return m_backup.size(); }

private:
    static void keep(std::deque<AlarmRow>& rows, const AlarmRow& row);
    void flushMain();
    void flushBackup();

    Notifier& m_notifier;
    std::deque<AlarmRow> m_main;
    std::deque<AlarmRow> m_backup;
    bool m_mainFailing = false;
    bool m_backupRaised = false;
};

}  // namespace vth
