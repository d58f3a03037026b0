#include "alarm/AlarmRowWriter.h"

#include <vector>

#include "link/HistorySync.h"

namespace vth {

void AlarmRowWriter::keep(std::deque<AlarmRow>& rows, const AlarmRow& row) {
    rows.push_back(row);
    if (rows.size() > kMaxKept)
        rows.pop_front();
}

void AlarmRowWriter::write(const AlarmRow& row) {
    keep(m_main, row);
    flushMain();
    flushBackup();
}

void AlarmRowWriter::retry() {
    flushMain();
    flushBackup();
}

void AlarmRowWriter::flushMain() {
    if (m_main.empty())
        return;
    const std::vector<AlarmRow> rows(m_main.begin(), m_main.end());
    if (!SaveAlarmRowsMain(rows)) {
        if (!m_mainFailing) {
            m_mainFailing = true;
            m_notifier.postMessage(kMainFailedText);
        }
        return;
    }
    // The backup follows the main file: only rows the main one holds go there.
    for (const AlarmRow& r : rows)
        keep(m_backup, r);
    m_main.clear();
    if (m_mainFailing) {
        m_mainFailing = false;
        m_notifier.postMessage(kMainBackText);
    }
}

// The backup's state is the one the collection reports (BackupUnwritable); it is
// cleared here only when raised here.
void AlarmRowWriter::flushBackup() {
    if (m_backup.empty())
        return;
    const std::vector<AlarmRow> rows(m_backup.begin(), m_backup.end());
    if (!SaveAlarmRowsBackup(rows)) {
        if (!m_backupRaised) {
            m_backupRaised = true;
            m_notifier.raiseCondition(Condition::BackupUnwritable, HistorySync::backupDownText());
        }
        return;
    }
    m_backup.clear();
    if (m_backupRaised) {
        m_backupRaised = false;
        m_notifier.clearCondition(Condition::BackupUnwritable, HistorySync::kBackupBack);
    }
}

}  // namespace vth
