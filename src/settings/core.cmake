target_sources(vth_core PRIVATE
  settings/Md5.cpp
  settings/PointSettings.cpp
  settings/UserAccounts.cpp
)
