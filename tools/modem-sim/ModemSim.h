#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "SmsPduDecoder.h"

namespace vth {

// A text message as the simulated network delivered it, its parts joined.
struct ReceivedSms {
    std::string number;
    std::string text;
    std::string centre;  // "" when the PDU left it to the modem
    unsigned parts = 1;
};

// The AT dialogue of a GSM modem, without a line: bytes in, bytes out. Answers AT, ATE0/1,
// AT+CMGF, AT+CSCS, AT+CMEE, AT+CPIN?, AT+CSQ, AT+CREG?, AT+CSCA?; AT+CMGS=<length> in PDU
// mode with the "> " prompt, the PDU ended by Ctrl-Z (ESC cancels). It starts as many
// modems do: echo on and text mode, where AT+CMGS is not taken, so a client has to set
// PDU mode itself.
class ModemSim {
public:
    static constexpr int kBadPdu = 304;      // +CMS ERROR: invalid PDU mode parameter
    static constexpr int kNotAllowed = 302;  // +CMS ERROR: operation not allowed
    static constexpr std::size_t kMaxLine = 600;

    // Bytes from the client; what the modem sends back.
    std::string feed(std::string_view bytes);

    // Every PDU from now on is answered with +CMS ERROR: code (none: accepted).
    void setRefusal(std::optional<int> cmsError) { m_refusal = cmsError; }
    std::optional<int> refusal() const { return m_refusal; }

    // Messages complete so far, in the order their last part came.
    const std::vector<ReceivedSms>& messages() const { return m_messages; }
    // Every accepted PDU, decoded.
    const std::vector<DecodedSubmit>& parts() const { return m_parts; }
    // Every command line, as received.
    const std::vector<std::string>& commands() const { return m_commands; }
    bool echo() const { return m_echo; }
    bool pduMode() const { return m_pduMode; }

private:
    std::string commandLine(const std::string& line);
    std::string pduEnded();
    void collect(const DecodedSubmit& part);

    bool m_echo = true;
    bool m_pduMode = false;
    std::string m_line;
    std::optional<int> m_awaitingLength;  // after the prompt of AT+CMGS
    std::string m_pdu;
    uint8_t m_nextReference = 0;
    std::optional<int> m_refusal;

    using PartsKey = std::tuple<std::string, unsigned, unsigned>;  // number, reference, total
    std::map<PartsKey, std::map<unsigned, std::string>> m_pending;
    std::vector<ReceivedSms> m_messages;
    std::vector<DecodedSubmit> m_parts;
    std::vector<std::string> m_commands;
};

}  // namespace vth
