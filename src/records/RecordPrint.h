#pragma once

#include <functional>

#include "records/JobProgress.h"
#include "records/PrintLayout.h"
#include "records/RecordExport.h"

class QPrinter;
class QWidget;

namespace vth {

class Recorder;

// Asks for the printer, true to print. The print dialog unless a test put its own answer
// in its place (an empty function puts the dialog back).
using PrinterChoice = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPrinterChoice(PrinterChoice choice);

// The layout of `headers` on the printer with the printer's default font; nullopt when
// they are too wide for its page.
std::optional<PrintLayout> LayoutPrintFor(QPrinter& printer,
                                          const std::vector<std::string>& headers);

enum class PrintOutcome { Printed, Cancelled, Failed };
// The document "ListCtrl Data Printing": headers on the first page, then the rows, L to a
// page, cells in the list's column order. Off the window thread; `progress` counts rows
// and may cancel, which aborts the print job.
PrintOutcome PrintRecordList(QPrinter& printer, const PrintLayout& layout, const ExportList& list,
                             JobProgress& progress);

// "打印历史数据": the printer chosen, the refusal of a list too wide for the page before any
// page starts, the pages printed off the window thread (a progress bar with a cancel
// button for long lists), and the audit row of a finished print. `makeList` copies the
// list as shown when the printer is chosen.
void RunPrintRecords(QWidget* parent, Recorder& app, const std::function<ExportList()>& makeList);

}  // namespace vth
