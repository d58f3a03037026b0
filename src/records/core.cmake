target_sources(vth_core PRIVATE
  records/ManualEntry.cpp
  records/TimeRange.cpp
  records/CellEditCheck.cpp
  records/PointSnapshot.cpp
  records/RecordChanges.cpp
  records/RecordFormat.cpp
  records/RecordQuery.cpp
  records/RecordTime.cpp
)
