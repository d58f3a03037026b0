target_sources(vth_core PRIVATE
  app/ConditionBoard.cpp
  app/ConsoleNotifier.cpp
  app/HeadlessApp.cpp
  app/SyncRateMeter.cpp
)
