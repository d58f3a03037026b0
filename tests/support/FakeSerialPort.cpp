#include "support/FakeSerialPort.h"

#include <algorithm>

namespace vth::test {

FakeSerialPort::FakeSerialPort(Clock& clock) : m_clock(clock) {}

bool FakeSerialPort::open(const std::string& portName) {
    std::lock_guard lock(m_mutex);
    if (!m_present)
        return false;
    m_open = true;
    m_lost = false;
    m_name = portName;
    ++m_opens;
    return true;
}

void FakeSerialPort::close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
    m_rx.clear();
    m_pending.clear();
}

bool FakeSerialPort::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool FakeSerialPort::readyLocked() {
    const auto now = m_clock.now();
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    while (!m_pending.empty() && m_pending.front().due <= now) {
        m_rx.insert(m_rx.end(), m_pending.front().bytes.begin(), m_pending.front().bytes.end());
        m_pending.erase(m_pending.begin());
    }
    return !m_rx.empty();
}

SerialPort::Wait FakeSerialPort::waitReadable(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    const auto deadline = timeoutMs < 0 ? Clock::kNever
                                        : m_clock.after(std::chrono::milliseconds(timeoutMs));
    const std::function<bool()> pred = [this] { return m_woken || m_lost || readyLocked(); };
    const bool ready = m_clock.waitUntil(lock, m_cv, deadline, pred);
    if (m_woken) {
        m_woken = false;
        return Wait::Woken;
    }
    if (m_lost)
        return Wait::Error;
    return ready ? Wait::Readable : Wait::Timeout;
}

long FakeSerialPort::read(uint8_t* buf, std::size_t max) {
    std::lock_guard lock(m_mutex);
    if (!m_open || m_lost)
        return -1;
    readyLocked();
    std::size_t n = 0;
    while (n < max && !m_rx.empty()) {
        buf[n++] = m_rx.front();
        m_rx.pop_front();
    }
    return static_cast<long>(n);
}

bool FakeSerialPort::write(const uint8_t* data, std::size_t len) {
    std::vector<Reply> replies;
    Bytes request(data, data + len);
    {
        std::lock_guard lock(m_mutex);
        if (!m_open || m_lost)
            return false;
        std::size_t out = len;
        if (m_shortWrite > 0)
            out = std::min(out, m_shortWrite);
        if (m_failAfter > 0 && m_bytesWritten + out >= m_failAfter) {
            // The adapter dies mid-frame and is gone until replugged.
            out = m_failAfter - m_bytesWritten;
            m_failAfter = 0;
            m_lost = true;
            m_present = false;
        }
        m_bytesWritten += out;
        m_written.push_back({Bytes(data, data + out), m_clock.now()});
        if (m_lost) {
            m_cv.notify_all();
            return false;
        }
        if (out < len)
            return false;  // a cut request gets no answer
        if (m_echo)
            m_rx.insert(m_rx.end(), request.begin(), request.end());
    }
    if (m_responder)
        replies = m_responder(request);
    {
        std::lock_guard lock(m_mutex);
        const auto now = m_clock.now();
        for (auto& r : replies)
            m_pending.push_back({now + r.delay, std::move(r.bytes)});
    }
    notify();
    return true;
}

void FakeSerialPort::wake() {
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_cv.notify_all();
}

std::string FakeSerialPort::lastError() const {
    std::lock_guard lock(m_mutex);
    return m_present ? std::string() : "no such device";
}

void FakeSerialPort::setResponder(Responder r) {
    std::lock_guard lock(m_mutex);
    m_responder = std::move(r);
}

void FakeSerialPort::setEcho(bool echo) {
    std::lock_guard lock(m_mutex);
    m_echo = echo;
}

void FakeSerialPort::setShortWrites(std::size_t n) {
    std::lock_guard lock(m_mutex);
    m_shortWrite = n;
}

void FakeSerialPort::failAfterBytes(std::size_t n) {
    std::lock_guard lock(m_mutex);
    m_failAfter = m_bytesWritten + n;
}

void FakeSerialPort::unplug() {
    {
        std::lock_guard lock(m_mutex);
        m_present = false;
        m_lost = true;
    }
    m_cv.notify_all();
}

void FakeSerialPort::replug() {
    std::lock_guard lock(m_mutex);
    m_present = true;
}

void FakeSerialPort::setPresent(bool present) {
    std::lock_guard lock(m_mutex);
    m_present = present;
}

void FakeSerialPort::inject(const Bytes& bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_rx.insert(m_rx.end(), bytes.begin(), bytes.end());
    }
    notify();
}

void FakeSerialPort::notify() {
    { std::lock_guard lock(m_mutex); }
    m_cv.notify_all();
}

std::vector<FakeSerialPort::Written> FakeSerialPort::written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

std::size_t FakeSerialPort::writeCount() const {
    std::lock_guard lock(m_mutex);
    return m_written.size();
}

int FakeSerialPort::opens() const {
    std::lock_guard lock(m_mutex);
    return m_opens;
}

std::string FakeSerialPort::openedName() const {
    std::lock_guard lock(m_mutex);
    return m_name;
}

}  // namespace vth::test
