target_sources(vth_core PRIVATE
  settings/Md5.cpp
  settings/PointSettings.cpp
  settings/UserAccounts.cpp
  settings/DeviceSettings.cpp
  settings/OneKeySettings.cpp
  settings/PortList.cpp
  settings/SerialDeviceList.cpp
  settings/ValueShift.cpp
)
target_sources(vth_core PRIVATE
  settings/AlarmBasicPage.cpp
  settings/AlarmLimitsPage.cpp
  settings/AlarmSheetInteger.cpp
  settings/AlarmSheetSaver.cpp
  settings/NodeLimitsSync.cpp
  settings/SettingsText.cpp
  settings/SmsAlarmPage.cpp
)
