target_sources(vth_core PRIVATE
  common/Gbk.cpp
  common/IniFile.cpp
  common/SysSettings.cpp
)
