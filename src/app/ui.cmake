target_sources(vth_ui PRIVATE
  app/AlarmBanner.cpp
  app/CVorn_TH_Btn_Dlg.cpp
  app/CVorn_TH_Main_Dlg.cpp
  app/CVorn_TH_RecorderDlg.cpp
  app/CVorn_TH_State_Dlg.cpp
  app/CVorn_TH_Title_Dlg.cpp
  app/CreateDatabaseDlg.cpp
  app/QtNotifier.cpp
  app/StandardTexts.cpp
  app/TtyDeviceMonitor.cpp
  app/WindowedApp.cpp
)
