target_sources(vth_ui PRIVATE
  views/CVorn_TH_ID_Show_ChildDlg.cpp
  views/CVorn_TH_Main_RealData_ChildDlg.cpp
  views/CVorn_TH_Main_RealCurve_ChildDlg.cpp
  views/CVorn_TH_Main_RealCurve_Show_ChildDlg.cpp
  views/CVorn_TH_Main_RealCurve_State_ChildDlg.cpp
  views/CVorn_TH_Main_HisCurve_ChildDlg.cpp
  views/CVorn_TH_Main_HisCurve_Show_ChildDlg.cpp
  views/CVorn_TH_Main_HisCurve_State_ChildDlg.cpp
  views/CurveChartFrame.cpp
  views/CurvePageContainer.cpp
  views/CurvePanel.cpp
  views/WindowThreadCalls.cpp
  views/curve/CPlot.cpp
)
