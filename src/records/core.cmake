target_sources(vth_core PRIVATE
  records/ManualEntry.cpp
  records/TimeRange.cpp
  records/CellEditCheck.cpp
  records/PointSnapshot.cpp
  records/RecordChanges.cpp
  records/RecordFormat.cpp
  records/RecordQuery.cpp
  records/RecordTime.cpp
  records/SampleImport.cpp
  records/ImportWorkbook.cpp
  records/BackupRestore.cpp
)

# Workbooks, export files.
pkg_check_modules(ORCUS REQUIRED IMPORTED_TARGET liborcus-0.17)
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_sources(vth_core PRIVATE
  records/CExcelSheet.cpp
  records/ExportCommand.cpp
  records/PrintLayout.cpp
  records/RecordExport.cpp
  records/SiblingTempFile.cpp
  records/WorkbookFile.cpp
)
target_link_libraries(vth_core PRIVATE PkgConfig::ORCUS PkgConfig::FREEXL PkgConfig::XLSXWRITER)
