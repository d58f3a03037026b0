target_sources(vth_ui PRIVATE
  settings/CVorn_TH_IDSet_Dlg.cpp
  settings/CVorn_TH_UserManger_Dlg.cpp
  settings/CVorn_ChangePasswordDlg.cpp
  settings/CVorn_TH_EquipManger_Dlg.cpp
  settings/CVorn_TH_OneKeyFun_Dlg.cpp
)
target_sources(vth_ui PRIVATE
  settings/AlarmValueHeaderView.cpp
  settings/CVorn_TH_AlarmSet_Prop1.cpp
  settings/CVorn_TH_AlarmSet_Prop2.cpp
  settings/CVorn_TH_AlarmSet_Prop3.cpp
  settings/CVorn_TH_AlarmSet_PropSheet.cpp
)
