target_sources(vth_ui PRIVATE
  views/CVorn_TH_ID_Show_ChildDlg.cpp
  views/CVorn_TH_Main_RealData_ChildDlg.cpp
)
