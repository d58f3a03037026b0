target_sources(vth_core PRIVATE
  link/NodeFrame.cpp
  link/FrameAssembler.cpp
  link/PosixSerialPort.cpp
)
