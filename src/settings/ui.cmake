target_sources(vth_ui PRIVATE
  settings/CVorn_TH_IDSet_Dlg.cpp
  settings/CVorn_TH_UserManger_Dlg.cpp
  settings/CVorn_ChangePasswordDlg.cpp
)
