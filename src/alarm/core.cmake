target_sources(vth_core PRIVATE
  alarm/AlarmEvent.cpp
)
