target_sources(vth_core PRIVATE
  alarm/AtLineReader.cpp
  alarm/GsmModem.cpp
  alarm/SmsAlarmText.cpp
  alarm/SmsConfig.cpp
  alarm/SmsPdu.cpp
  alarm/SmsQueue.cpp
  alarm/SmsSchedule.cpp
  alarm/SmsSender.cpp
  alarm/SmsTestResult.cpp
  alarm/Utf16Text.cpp
)
