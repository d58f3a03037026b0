#pragma once

#include "records/RecordChanges.h"

class QWidget;

namespace vth {

class Recorder;

// The restore button of a records page: the range from CVorn_TH_TimeSelectDlg, the
// backup's rows read off the window thread, then written with a progress bar and a cancel
// button when they are many, and the outcome said.
void RunRestoreFromBackup(QWidget* parent, Recorder& app, RecordTable table);

}  // namespace vth
