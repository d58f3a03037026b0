#include "alarm/GsmModem.h"

#include <array>

namespace vth {

namespace {

constexpr int kAtAttempts = 3;
constexpr char kCtrlZ = 0x1A;
constexpr char kEscape = 0x1B;

void appendWord(std::string& text, const std::string& word) {
    if (!text.empty())
        text += ' ';
    text += word;
}

// An echo may carry the Ctrl-Z that ended the PDU.
std::string withoutCtrlZ(std::string line) {
    std::erase(line, kCtrlZ);
    return line;
}

}  // namespace

GsmModem::GsmModem(SerialPort& port, ModemTimeouts timeouts) : m_port(port), m_timeouts(timeouts) {}

GsmModem::~GsmModem() {
    close();
}

ModemReply GsmModem::open(const std::string& portName) {
    close();
    if (!m_port.open(portName))
        return {ModemReply::Status::PortFailed, -1, m_port.lastError()};
    discardInput();
    ModemReply r;
    for (int i = 0; i < kAtAttempts; ++i) {
        r = command("AT");
        if (r.status != ModemReply::Status::NoAnswer)
            break;
    }
    // Echo off keeps our own PDU out of the answer; PDU mode is the only way to send
    // UCS-2 text on every modem.
    for (const char* line : {"ATE0", "AT+CMGF=0"}) {
        if (!r.ok())
            break;
        r = command(line);
        if (!r.ok())
            r.answer = std::string(line) + ": " + r.answer;
    }
    if (!r.ok())
        close();
    return r;
}

void GsmModem::close() {
    m_port.close();
    m_reader.clear();
}

ModemReply GsmModem::command(const std::string& line) {
    return exchange(line + "\r", line, Expect::Final, m_timeouts.command);
}

ModemReply GsmModem::sendPdu(const SmsPdu& pdu) {
    const std::string cmgs = "AT+CMGS=" + std::to_string(pdu.tpduLength);
    ModemReply r = exchange(cmgs + "\r", cmgs, Expect::Prompt, m_timeouts.prompt);
    if (!r.ok()) {
        // A modem that missed the command line's end would take the next one as text.
        if (r.status == ModemReply::Status::NoAnswer)
            writeText(std::string(1, kEscape));
        return r;
    }
    return exchange(pdu.hex + kCtrlZ, pdu.hex, Expect::Final, m_timeouts.send);
}

bool GsmModem::writeText(const std::string& bytes) {
    return m_port.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void GsmModem::discardInput() {
    std::array<uint8_t, 256> buf;
    while (m_port.read(buf.data(), buf.size()) > 0) {
    }
    m_reader.clear();
}

ModemReply GsmModem::exchange(const std::string& bytes, const std::string& echo, Expect expect,
                              std::chrono::milliseconds timeout) {
    using S = ModemReply::Status;
    if (!m_port.isOpen())
        return {S::PortFailed, -1, "port not open"};
    // Leftovers of an earlier exchange that timed out belong to it, not to this one.
    discardInput();
    if (!writeText(bytes)) {
        close();
        return {S::PortFailed, -1, "write failed"};
    }
    ModemReply r;
    const auto deadline = SteadyClock::now() + timeout;
    std::array<uint8_t, 256> buf;
    for (;;) {
        while (const auto line = m_reader.nextLine()) {
            if (withoutCtrlZ(*line) == echo)
                continue;
            if (expect == Expect::Prompt && (*line == ">" || line->rfind("> ", 0) == 0))
                return r;
            const AtFinal final = ClassifyAtLine(*line);
            appendWord(r.answer, *line);
            if (final.kind == AtFinal::Kind::Ok && expect == Expect::Final)
                return r;
            if (final.kind != AtFinal::Kind::None) {
                // An OK where the prompt belonged refuses the message just the same.
                r.status = S::Refused;
                r.errorCode = final.code;
                return r;
            }
        }
        if (expect == Expect::Prompt && m_reader.takePrompt())
            return r;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) {
            appendWord(r.answer,
                       r.answer.empty() ? kNoAnswerText : "(" + std::string(kNoAnswerText) + ")");
            r.status = S::NoAnswer;
            return r;
        }
        switch (m_port.waitReadable(static_cast<int>(left.count()))) {
            case SerialPort::Wait::Timeout:
                continue;
            case SerialPort::Wait::Woken:
                r.status = S::Interrupted;
                return r;
            case SerialPort::Wait::Error:
                close();
                return {S::PortFailed, -1, "port lost"};
            case SerialPort::Wait::Readable:
                break;
        }
        const long n = m_port.read(buf.data(), buf.size());
        if (n < 0) {
            close();
            return {S::PortFailed, -1, "port lost"};
        }
        m_reader.feed({buf.data(), static_cast<std::size_t>(n)});
    }
}

}  // namespace vth
