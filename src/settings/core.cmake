target_sources(vth_core PRIVATE
  settings/Md5.cpp
)
