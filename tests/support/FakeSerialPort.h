#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "link/SerialPort.h"

namespace vth::test {

// A serial port whose far end is a script: replies by rule (optionally late), echo of
// every request, short writes, failure after N bytes, a device that is absent, vanishes
// and comes back. Time is the injected clock's, so late replies cost no real waiting.
class FakeSerialPort : public SerialPort {
public:
    struct Reply {
        std::vector<uint8_t> bytes;
        std::chrono::milliseconds delay{0};  // after the request was written
    };
    using Bytes = std::vector<uint8_t>;
    // What the far end sends back for one complete request written.
    using Responder = std::function<std::vector<Reply>(const Bytes& request)>;

    struct Written {
        Bytes bytes;
        Clock::TimePoint at;
    };

    explicit FakeSerialPort(Clock& clock);

    bool open(const std::string& portName) override;
    void close() override;
    bool isOpen() const override;
    Wait waitReadable(int timeoutMs) override;
    long read(uint8_t* buf, std::size_t max) override;
    bool write(const uint8_t* data, std::size_t len) override;
    void wake() override;
    std::string lastError() const override;

    void setResponder(Responder r);
    // Our own request comes back on the line ahead of any reply (adapters without echo
    // suppression do this on a half-duplex bus).
    void setEcho(bool echo);
    // Only the first `n` bytes of each write go out, and the write reports failure.
    void setShortWrites(std::size_t n);
    // After `n` more bytes the device fails mid-write and is gone until replug().
    void failAfterBytes(std::size_t n);
    // The device disappears (reads fail, opens fail) / is present again.
    void unplug();
    void replug();
    // Present or absent before the first open.
    void setPresent(bool present);
    // Bytes arriving from the line now.
    void inject(const Bytes& bytes);

    std::vector<Written> written() const;
    std::size_t writeCount() const;
    int opens() const;
    std::string openedName() const;

private:
    bool readyLocked();  // moves due replies into the receive buffer
    void notify();

    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    Responder m_responder;
    bool m_echo = false;
    std::size_t m_shortWrite = 0;
    std::size_t m_failAfter = 0;
    std::size_t m_bytesWritten = 0;
    bool m_present = true;
    bool m_open = false;
    bool m_lost = false;
    bool m_woken = false;
    int m_opens = 0;
    std::string m_name;
    std::deque<uint8_t> m_rx;
    struct Pending {
        Clock::TimePoint due;
        Bytes bytes;
    };
    std::vector<Pending> m_pending;
    std::vector<Written> m_written;
};

}  // namespace vth::test
