target_sources(vth_core PRIVATE
  common/Clock.cpp
  common/Gbk.cpp
  common/IniFile.cpp
  common/SysSettings.cpp
  common/TypedNumber.cpp
)
