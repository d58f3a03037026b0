#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "alarm/AtLineReader.h"
#include "alarm/SmsPdu.h"
#include "link/SerialPort.h"

namespace vth {

// How long the modem may take, in real time: a plain command, the "> " prompt of
// AT+CMGS, and the network's answer to a message (tens of seconds on a busy cell).
struct ModemTimeouts {
    std::chrono::milliseconds command{3000};
    std::chrono::milliseconds prompt{10000};
    std::chrono::milliseconds send{60000};
};

// The outcome of one exchange, with the modem's own words for the operator.
struct ModemReply {
    enum class Status {
        Ok,
        Refused,      // ERROR, +CMS ERROR or +CME ERROR
        NoAnswer,     // nothing conclusive before the time-out
        PortFailed,   // the port would not open, or failed while in use
        Interrupted,  // wake() ended the wait
    };
    Status status = Status::Ok;
    int errorCode = -1;  // of +CMS ERROR / +CME ERROR
    // The information lines and the final result ("+CMGS: 12 OK", "+CMS ERROR: 500"), or
    // why there was none.
    std::string answer;

    bool ok() const { return status == Status::Ok; }
};

// The AT dialogue with a GSM modem in PDU mode, over a serial port. Blocking, for one
// thread: the one that owns the modem. Another thread may only call port.wake().
class GsmModem {
public:
    static constexpr const char* kNoAnswerText = "短信猫无应答";

    GsmModem(SerialPort& port, ModemTimeouts timeouts = {});
    ~GsmModem();
    GsmModem(const GsmModem&) = delete;
    GsmModem& operator=(const GsmModem&) = delete;

    // Opens the port (115200 8N1) and readies the modem: AT (a modem that has just woken
    // may miss the first), ATE0 and AT+CMGF=0. On failure the port is closed again.
    ModemReply open(const std::string& portName);
    void close();
    bool isOpen() const { return m_port.isOpen(); }

    // One command line without its CR, answered by a final result.
    ModemReply command(const std::string& line);
    // AT+CMGS=<length>, the PDU after the prompt, Ctrl-Z, and the network's answer.
    ModemReply sendPdu(const SmsPdu& pdu);

private:
    using SteadyClock = std::chrono::steady_clock;
    enum class Expect { Final, Prompt };
    ModemReply exchange(const std::string& bytes, const std::string& echo, Expect expect,
                        std::chrono::milliseconds timeout);
    bool writeText(const std::string& bytes);
    void discardInput();

    SerialPort& m_port;
    ModemTimeouts m_timeouts;
    AtLineReader m_reader;
};

}  // namespace vth
