#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vth {

// The byte transport under the link. The reader thread alone waits, reads, closes and
// reopens; the writer thread only writes; wake() may come from any thread.
class SerialPort {
public:
    enum class Wait { Readable, Timeout, Woken, Error };

    virtual ~SerialPort() = default;
    virtual bool open(const std::string& portName) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Waits for received bytes at most timeoutMs (negative: no limit).
    virtual Wait waitReadable(int timeoutMs) = 0;
    // Bytes read (0 when none are buffered), or -1 when the device failed.
    virtual long read(uint8_t* buf, std::size_t max) = 0;
    // True when every byte went out.
    virtual bool write(const uint8_t* data, std::size_t len) = 0;
    // Ends a waitReadable in progress (or the next one) with Woken.
    virtual void wake() = 0;
    // Why the last open failed, for logs.
    virtual std::string lastError() const = 0;
};

// "COMn" names the n-th legacy port, /dev/ttyS(n−1); a name starting with '/' is a device
// path used as is. Anything else has no device: empty result.
std::string portDevicePath(const std::string& portName);

}  // namespace vth
