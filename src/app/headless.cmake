target_sources(vth_core PRIVATE
  app/ConsoleNotifier.cpp
  app/HeadlessApp.cpp
  app/SyncRateMeter.cpp
)
