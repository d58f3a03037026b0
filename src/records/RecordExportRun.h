#pragma once

#include <functional>

#include "records/RecordExport.h"

class QWidget;

namespace vth {

class Recorder;

// "导出历史数据": the Save dialog (object name "exportFileDialog") with the proposed name
// from the local time and the file types of the user's level; the file written off the
// window thread (a progress bar with a cancel button for long lists); then
// "导出文件保存于%s!" or "打开文件出错!". `makeList` copies the list as shown once the file
// is chosen.
void RunExportRecords(QWidget* parent, Recorder& app, const ExportPage& page,
                      const std::function<ExportList()>& makeList);

}  // namespace vth
