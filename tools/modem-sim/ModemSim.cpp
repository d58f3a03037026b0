#include "ModemSim.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vth {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr char kEscape = 0x1B;

std::string result(const std::string& text) {
    return "\r\n" + text + "\r\n";
}
const std::string kOk = result("OK");
const std::string kError = result("ERROR");

std::string cmsError(int code) {
    return result("+CMS ERROR: " + std::to_string(code));
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<int> wholeNumber(std::string_view text) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
        return std::nullopt;
    return v;
}

}  // namespace

std::string ModemSim::feed(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        if (m_awaitingLength) {
            if (m_echo && c != kCtrlZ && c != kEscape)
                out += c;
            if (c == kCtrlZ) {
                out += pduEnded();
            } else if (c == kEscape) {
                m_awaitingLength.reset();
                m_pdu.clear();
                out += kOk;
            } else if (c != '\r' && c != '\n' && m_pdu.size() < 2 * 200) {
                m_pdu += c;
            }
            continue;
        }
        if (m_echo)
            out += c;
        if (c == '\r') {
            const std::string line = trimmed(m_line);
            m_line.clear();
            if (!line.empty())
                out += commandLine(line);
        } else if (static_cast<unsigned char>(c) >= 0x20 && m_line.size() < kMaxLine) {
            // Control characters out of place (a late ESC, a stray Ctrl-Z) are dropped,
            // as modems do.
            m_line += c;
        }
    }
    return out;
}

std::string ModemSim::commandLine(const std::string& line) {
    m_commands.push_back(line);
    const std::string cmd = upper(line);
    if (cmd.rfind("AT", 0) != 0)
        return kError;
    const std::string rest = cmd.substr(2);
    if (rest.empty())
        return kOk;
    if (rest == "E0" || rest == "E1" || rest == "E") {
        m_echo = rest == "E1";
        return kOk;
    }
    if (rest == "+CMGF=0" || rest == "+CMGF=1") {
        m_pduMode = rest == "+CMGF=0";
        return kOk;
    }
    if (rest == "+CMGF?")
        return result(std::string("+CMGF: ") + (m_pduMode ? "0" : "1")) + kOk;
    if (rest.rfind("+CSCS=", 0) == 0 || rest.rfind("+CMEE=", 0) == 0)
        return kOk;
    if (rest == "+CSCS?")
        return result("+CSCS: \"GSM\"") + kOk;
    if (rest == "+CPIN?")
        return result("+CPIN: READY") + kOk;
    if (rest == "+CSQ")
        return result("+CSQ: 20,99") + kOk;
    if (rest == "+CREG?")
        return result("+CREG: 0,1") + kOk;
    if (rest == "+CSCA?")
        return result("+CSCA: \"+8613800100500\",145") + kOk;
    if (rest.rfind("+CMGS=", 0) == 0) {
        if (!m_pduMode)
            return cmsError(kNotAllowed);
        const auto length = wholeNumber(std::string_view(rest).substr(6));
        if (!length || *length < 7 || *length > 164)
            return cmsError(kBadPdu);
        m_awaitingLength = *length;
        m_pdu.clear();
        return "\r\n> ";
    }
    return kError;
}

std::string ModemSim::pduEnded() {
    const int length = *m_awaitingLength;
    m_awaitingLength.reset();
    const std::string hex = std::move(m_pdu);
    m_pdu.clear();
    if (m_refusal)
        return cmsError(*m_refusal);
    std::string error;
    const auto part = DecodeSmsSubmit(hex, error);
    if (!part || part->tpduLength != length)
        return cmsError(kBadPdu);
    m_parts.push_back(*part);
    collect(*part);
    return result("+CMGS: " + std::to_string(m_nextReference++)) + kOk;
}

void ModemSim::collect(const DecodedSubmit& part) {
    if (!part.concat || part.concat->total == 1) {
        m_messages.push_back({part.number, part.text, part.centre, 1});
        return;
    }
    const PartsKey key{part.number, part.concat->reference, part.concat->total};
    auto& pieces = m_pending[key];
    pieces[part.concat->sequence] = part.text;
    if (pieces.size() < part.concat->total)
        return;
    ReceivedSms sms{part.number, {}, part.centre, part.concat->total};
    for (const auto& [sequence, text] : pieces) sms.text += text;
    m_messages.push_back(std::move(sms));
    m_pending.erase(key);
}

}  // namespace vth
