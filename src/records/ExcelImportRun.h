#pragma once

class QWidget;

namespace vth {

class Recorder;

// "导入excel数据" of the data page: the workbook chosen in a file dialog (object name
// "importFileDialog"), read off the window thread, its rows stored with a progress bar
// and a cancel button when they are many, and the outcome said.
void RunImportExcelSamples(QWidget* parent, Recorder& app);

}  // namespace vth
