target_sources(vth_core PRIVATE
  app/ConditionBoard.cpp
  app/ConsoleNotifier.cpp
  app/HeadlessApp.cpp
  app/NewDatabase.cpp
  app/RestartProgram.cpp
  app/SyncRateMeter.cpp
  app/WorkDir.cpp
)
