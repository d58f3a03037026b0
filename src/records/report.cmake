# vth_report: the PDF export, for the windows and for vorn-th-export, which has no
# widgets. QtGui only.
add_library(vth_report STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PdfExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordExportJob.cpp
)
add_library(vth::report ALIAS vth_report)
target_include_directories(vth_report PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(vth_report PUBLIC vth_core Qt6::Gui PRIVATE vth_warnings)
target_link_libraries(vth_ui PUBLIC vth_report)
