target_sources(vth_core PRIVATE
  alarm/AlarmEvent.cpp
  alarm/AlarmSoundFile.cpp
  alarm/AlarmTracker.cpp
  alarm/AlarmRowWriter.cpp
  alarm/AlarmMonitor.cpp
  alarm/AlarmReplay.cpp
)
