target_sources(vth_ui PRIVATE
  alarm/QtAlarmSoundPlayer.cpp
)
