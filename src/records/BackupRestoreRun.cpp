#include "records/BackupRestoreRun.h"

#include <ctime>

#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "records/BackupRestore.h"
#include "records/CVorn_TH_TimeSelectDlg.h"
#include "records/RunWithProgress.h"

namespace vth {

void RunRestoreFromBackup(QWidget* parent, Recorder& app, RecordTable table) {
    TimeRange range;
    {
        CVorn_TH_TimeSelectDlg dlg(app, parent);
        if (dlg.exec() != QDialog::Accepted)
            return;
        range = dlg.range();
    }
    const std::string backup = BackupDbPath();
    // The read is quick next to the write and changes nothing, so it has no bar.
    const auto rows = RunWithProgress(parent, QString::fromUtf8(kRestoreReadingText), 0,
                                      [&](JobProgress&) { return ReadBackupRange(table, range, backup); });
    RestoreOutcome outcome = RestoreOutcome::BackupUnreadable;
    if (rows) {
        const int32_t level = app.UserLevel();
        outcome = RunWithProgress(parent, QString::fromUtf8(kRestoreWritingText),
                                  static_cast<int64_t>(rows->rowCount()),
                                  [&](JobProgress& progress) {
                                      return WriteRestore(*rows, level, std::time(nullptr), progress);
                                  })
                      .outcome;
    }
    if (const auto message = RestoreMessage(table, outcome))
        app.notifier().showMessage(*message);
}

}  // namespace vth
