target_sources(vth_core PRIVATE
  link/NodeFrame.cpp
  link/FrameAssembler.cpp
  link/PosixSerialPort.cpp
  link/WriteAll.cpp
  link/PointUpdates.cpp
  link/CComm485.cpp
  link/NodeReplies.cpp
  link/NodeSettingsReplies.cpp
  link/HistorySync.cpp
  link/StorageWorker.cpp
  link/Recorder.cpp
)
