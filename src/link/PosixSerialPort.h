#pragma once

#include <termios.h>

#include <mutex>

#include "link/SerialPort.h"

namespace vth {

// termios raw 115200 8N1, non-blocking, poll() to wait.
class PosixSerialPort : public SerialPort {
public:
    PosixSerialPort();
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    bool open(const std::string& portName) override;
    void close() override;
    bool isOpen() const override;
    Wait waitReadable(int timeoutMs) override;
    long read(uint8_t* buf, std::size_t max) override;
    bool write(const uint8_t* data, std::size_t len) override;
    void wake() override;
    std::string lastError() const override;

private:
    mutable std::mutex m_mutex;  // guards the descriptor against the writer thread
    int m_fd = -1;
    int m_wakeFd = -1;
    termios m_saved{};
    bool m_haveSaved = false;
    std::string m_lastError;
};

}  // namespace vth
