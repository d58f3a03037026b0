target_sources(vth_core PRIVATE
  views/TileContent.cpp
  views/TileLayout.cpp
  views/CurvePageLayout.cpp
  views/CurveTexts.cpp
  views/HisCurveLines.cpp
  views/HisCurveQuery.cpp
  views/HisCurveQueryThread.cpp
  views/RealCurveSampler.cpp
  views/SaveTimeReader.cpp
  views/curve/CAxis.cpp
  views/curve/CSeries.cpp
  views/curve/CurveTime.cpp
  views/curve/PlotModel.cpp
)
