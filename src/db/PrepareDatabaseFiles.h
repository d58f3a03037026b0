#pragma once

#include <string>

#include "common/Notifier.h"

namespace vth {

// Start-up check of the database files: reports a missing main database, and creates
// the backup database (its folder included) from the main one when there is none yet.
// The backup keeps only TH_Data and Alarm_Data. Reports by messages only.
void PrepareDatabaseFiles(Notifier& notifier);

// Same with explicit paths (tests).
void PrepareDatabaseFiles(Notifier& notifier, const std::string& mainPath,
                          const std::string& backupPath);

}  // namespace vth
