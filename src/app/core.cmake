target_sources(vth_core PRIVATE
  app/Gbk.cpp
  app/IniFile.cpp
  app/SysSettings.cpp
)
