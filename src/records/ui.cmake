target_sources(vth_ui PRIVATE
  records/AuditLogModel.cpp
  records/CVorn_TH_AuditLogDlg.cpp
  records/DateTimePickers.cpp
  records/CVorn_TH_DataAddDlg.cpp
  records/CVorn_TH_AlarmDataAddDlg.cpp
  records/CVorn_TH_TimeSelectDelDataDlg.cpp
  records/CVorn_TH_TimeSelectDlg.cpp
  records/CVorn_TH_Main_AlarmRecord_ChildDlg.cpp
  records/CVorn_TH_Main_AlarmRecord_Show_ChildDlg.cpp
  records/CVorn_TH_Main_AlarmRecord_State_ChildDlg.cpp
  records/CVorn_TH_Main_DataRecord_ChildDlg.cpp
  records/CVorn_TH_Main_DataRecord_Show_ChildDlg.cpp
  records/CVorn_TH_Main_DataRecord_State_ChildDlg.cpp
  records/QueuedCall.cpp
  records/RecordListFrame.cpp
  records/RecordListModel.cpp
  records/RecordPageContainer.cpp
  records/RecordPanelParts.cpp
  records/RecordQueryPanel.cpp
  records/BackupRestoreRun.cpp
  records/ExcelImportRun.cpp
)

# Export and print of the record lists.
include(${CMAKE_CURRENT_LIST_DIR}/report.cmake)
target_sources(vth_ui PRIVATE
  records/RecordExportRun.cpp
  records/RecordPrint.cpp
)
